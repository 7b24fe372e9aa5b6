import { useEffect, useRef, useState } from "react";
import { readStored, writeStored } from "../store";
import {
  AI_PROVIDERS,
  CUSTOM_MODEL_PLACEHOLDER,
  DEFAULT_OLLAMA_URL,
  KEY_PLACEHOLDER,
  MODEL_PRESETS,
  modelForProvider,
  type AiProvider,
} from "./aiModels";
import { EyeIcon } from "../shared/icons";
import { loadApiKey, saveApiKey } from "./providerKeys";
import { useWrittenWhenLeft } from "../shared/unsavedText";
import {
  SectionHeading,
  SegmentedSetting,
  SettingRow,
  inputClass,
} from "./settingsControls";

const CUSTOM = "__custom__";

const storedProvider = (): AiProvider =>
  AI_PROVIDERS.find((p) => p === readStored("wv_ai_provider")) ?? "Claude";

/**
 * The key field is left uncontrolled; the key typed is also held here, apart from the field, so
 * a leaving that takes the row away (another tab of the drawer) still writes what was typed.
 */
function ApiKeyRow({ provider }: { provider: Exclude<AiProvider, "Ollama"> }) {
  const field = useRef<HTMLInputElement>(null);
  const [visible, setVisible] = useState(false);
  const [saved, setSaved] = useState(false);
  // A key typed before the stored one arrives wins over it.
  const typed = useRef(false);
  // The key in the field, and the key stored as far as the row knows.
  const key = useRef({ text: "", base: "" });

  useEffect(() => {
    let live = true;
    loadApiKey(provider).then((stored) => {
      if (!live || typed.current) return;
      key.current = { text: stored ?? "", base: stored ?? "" };
      if (field.current) field.current.value = stored ?? "";
      setSaved(Boolean(stored));
    });
    return () => {
      live = false;
    };
  }, [provider]);

  // Written when left, however: also before the window closes, and a reload with it typed asks.
  const leave = useWrittenWhenLeft(
    { present: () => key.current },
    async (text) => {
      await saveApiKey(provider, text);
      key.current = { ...key.current, base: text };
      setSaved(text !== "" && key.current.text === text);
    },
  );

  return (
    <SettingRow
      label="API Key"
      description={`Your ${provider} API key — stored encrypted on this machine`}
    >
      {saved && <span className="tx-xs text-green">saved</span>}
      <div className="flex items-center rounded-md border border-border2 bg-bg3 focus-within:border-accent">
        <input
          ref={field}
          aria-label="API Key"
          type={visible ? "text" : "password"}
          autoComplete="off"
          spellCheck={false}
          placeholder={KEY_PLACEHOLDER[provider]}
          onInput={(e) => {
            typed.current = true;
            key.current = { ...key.current, text: e.currentTarget.value };
            setSaved(false);
          }}
          onBlur={leave}
          className="w-44 bg-transparent px-2 py-1 tx-base text-fg outline-none"
        />
        <button
          type="button"
          aria-label={visible ? "Hide key" : "Show key"}
          onClick={() => setVisible((v) => !v)}
          className="px-1.5 text-fg3 hover:text-fg"
        >
          <EyeIcon open={visible} />
        </button>
      </div>
    </SettingRow>
  );
}

function ModelPicker({
  provider,
  model,
  setModel,
}: {
  provider: AiProvider;
  model: string;
  setModel: (m: string) => void;
}) {
  const presets = MODEL_PRESETS[provider];
  const isPreset = presets.includes(model);
  const [customText, setCustomText] = useState("");
  const customField = useRef<HTMLInputElement>(null);

  if (provider === "Ollama") {
    return (
      <>
        <input
          aria-label="Model"
          value={model}
          placeholder={CUSTOM_MODEL_PLACEHOLDER.Ollama}
          onChange={(e) => setModel(e.target.value)}
          onBlur={(e) => setModel(e.target.value.trim())}
          className={`${inputClass} w-full`}
        />
        <p className="mt-1 tx-xs text-fg3">
          Type any model name installed on your Ollama instance.
        </p>
      </>
    );
  }

  const choose = (value: string) => {
    if (value !== CUSTOM) {
      setModel(value);
      return;
    }
    setCustomText(isPreset ? "" : model);
    setModel("");
    setTimeout(() => customField.current?.focus());
  };

  return (
    <>
      <select
        aria-label="Model"
        value={isPreset ? model : CUSTOM}
        onChange={(e) => choose(e.target.value)}
        className={`${inputClass} w-full`}
      >
        {presets.map((p) => (
          <option key={p} value={p}>
            {p}
          </option>
        ))}
        <option value={CUSTOM}>Custom model…</option>
      </select>
      {!isPreset && (
        <input
          ref={customField}
          aria-label="Custom model"
          value={customText}
          placeholder={CUSTOM_MODEL_PLACEHOLDER[provider]}
          onChange={(e) => setCustomText(e.target.value)}
          onBlur={() => {
            const text = customText.trim();
            if (text) setModel(text);
          }}
          className={`${inputClass} mt-2 w-full`}
        />
      )}
      <p className="mt-1 tx-xs text-fg3">
        Select a preset or choose "Custom model…" to enter any model ID.
      </p>
    </>
  );
}

export function AiSettings() {
  const [provider, setProvider] = useState<AiProvider>(storedProvider);
  const [model, setModel] = useState(
    () => readStored("wv_ai_model") ?? MODEL_PRESETS.Claude[0],
  );
  const [ollamaUrl, setOllamaUrl] = useState(
    () => readStored("wv_ollama_url") ?? DEFAULT_OLLAMA_URL,
  );

  useEffect(() => void writeStored("wv_ai_provider", provider), [provider]);
  // The model is stored as soon as the tab opens, so the chat uses what the tab shows.
  useEffect(() => void writeStored("wv_ai_model", model), [model]);

  const changeProvider = (next: AiProvider) => {
    setProvider(next);
    setModel(modelForProvider(next, model));
  };

  return (
    <div>
      <SectionHeading>Provider</SectionHeading>
      <SegmentedSetting
        label="AI Provider"
        value={provider}
        onChange={changeProvider}
        options={AI_PROVIDERS.map((p) => ({ value: p, label: p }))}
      />
      {provider === "Ollama" ? (
        <SettingRow
          label="Ollama URL"
          description="Base URL of your local Ollama instance"
        >
          <input
            aria-label="Ollama URL"
            value={ollamaUrl}
            onChange={(e) => setOllamaUrl(e.target.value)}
            onBlur={(e) => writeStored("wv_ollama_url", e.target.value)}
            className={`${inputClass} w-44`}
          />
        </SettingRow>
      ) : (
        // A row per provider: choosing another leaves this one, which writes its key.
        <ApiKeyRow key={provider} provider={provider} />
      )}

      <SectionHeading>Model</SectionHeading>
      <div className="py-2">
        <ModelPicker
          key={provider}
          provider={provider}
          model={model}
          setModel={setModel}
        />
      </div>
    </div>
  );
}
