import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import {
  applyFontSize,
  applyTheme,
  storedFontSize,
  storedTheme,
} from "./shell/appearance";
import { watchPageAddress } from "./shell/pageAddress";
import { ToastProvider } from "./shell/ToastProvider";
import "./index.css";

// Before the first paint, so a light theme never flashes dark.
applyTheme(storedTheme());
applyFontSize(storedFontSize());
watchPageAddress();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <ToastProvider>
      <App />
    </ToastProvider>
  </StrictMode>,
);
