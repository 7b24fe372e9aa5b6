/** The browser host's answer to a token that is not the program's: one of an earlier start. */
export const ADDRESS_REFUSED = "401 Unauthorized";
