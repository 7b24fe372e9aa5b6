/** One flag shared by two distant handlers, kept outside the store so that setting it renders
 * nothing: the dependency map sets it after a right-button drag, the page menu clears it. */
export const sharedUiFlags = { suppressNextContextMenu: false };
