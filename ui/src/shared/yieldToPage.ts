/** Ends the current task: the page paints and answers input before the caller goes on. */
export const yieldToPage = () =>
  new Promise<void>((resolve) => setTimeout(resolve, 0));
