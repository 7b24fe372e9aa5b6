// The size of a node card and the places of its pins, known before the card is drawn: the view
// fits a graph at once, cards outside the view are never drawn, and no wire waits for a card to
// be measured. The card draws itself from the same numbers.
import type { NodeHandle, Position } from "@xyflow/react";
import { textWidth } from "./cardText";
import { formatPinDefault, hidesExecLabel, pinZeroValue } from "./pins";
import type { CanvasNodeData, CanvasPin } from "./types";

export const CARD_MIN_WIDTH = 160;
export const CARD_MAX_WIDTH = 600;
export const HEADER_HEIGHT = 24;
export const ROW_HEIGHT = 20;
export const BODY_PADDING = 4;
export const BORDER = 1;
export const PAD_X = 10;
export const GAP = 6;
export const COLUMN_GAP = 16;
export const HANDLE_SIZE = 10;
// A default is drawn slanted: its glyphs lean past the text's advance, right at the top and
// left below the line, and the box that cuts a long text would cut them there too.
export const SLANT_LEFT = 1;
export const SLANT_RIGHT = 3;

/** Room the header keeps for a "[nnnn]" number and the placed badge beside the label. */
const headerExtras = () => 2 * GAP + textWidth("[0000]", 600) + 14;

/** What one pin row shows: the label (none for plain execution pins) and the default or zero. */
export function pinRowTexts(pin: CanvasPin, input: boolean) {
  const label =
    pin.type === "exec" && hidesExecLabel(pin.label) ? "" : pin.label;
  const value =
    input && pin.defaultValue !== undefined
      ? formatPinDefault(pin.defaultValue, pin.type)
      : "";
  const zero =
    input && pin.defaultValue === undefined && !pin.connected
      ? pinZeroValue(pin.type)
      : "";
  return { label, value, zero };
}

const iconWidth = (pin: CanvasPin) => (pin.type === "exec" ? 8 : 10);

function rowWidth(pin: CanvasPin, input: boolean): number {
  const { label, value, zero } = pinRowTexts(pin, input);
  let width = 2 * PAD_X + iconWidth(pin);
  for (const text of [label, value, zero])
    if (text) width += GAP + textWidth(text);
  return value ? width + SLANT_LEFT + SLANT_RIGHT : width;
}

export const EXEC_OUT_PIN: CanvasPin = {
  id: "exec-out",
  label: "",
  type: "exec",
  connected: false,
};

export function outputPins(data: CanvasNodeData): CanvasPin[] {
  return data.execOut ? [...data.outputs, EXEC_OUT_PIN] : data.outputs;
}

/** Room one row gives its input and its output; 0 for a side the row does not have. */
export interface CardRow {
  input: number;
  output: number;
}

export interface CardLayout {
  width: number;
  height: number;
  /** Per row, the inner width of each side; a label that does not fit ends in "…". */
  rows: CardRow[];
  /** Room for the title in the header. */
  labelWidth: number;
  handles: NodeHandle[];
}

// Handles sit centred on the card's inner edge, one per row.
function handleAt(
  pin: CanvasPin,
  row: number,
  input: boolean,
  innerWidth: number,
): NodeHandle {
  const centreY =
    HEADER_HEIGHT + BODY_PADDING + row * ROW_HEIGHT + ROW_HEIGHT / 2;
  const centreX = input ? 0 : innerWidth;
  return {
    id: pin.id,
    type: input ? "target" : "source",
    position: (input ? "left" : "right") as Position,
    x: BORDER + centreX - HANDLE_SIZE / 2,
    y: BORDER + centreY - HANDLE_SIZE / 2,
    width: HANDLE_SIZE,
    height: HANDLE_SIZE,
  };
}

const rowNeed = (input: number, output: number) =>
  input + output + (input > 0 && output > 0 ? COLUMN_GAP : 0);

// A row that fits keeps what it asked for; one wider than the card gives up room on each side
// in proportion to what that side asked for. A row with one side has the whole width.
function fitRow(input: number, output: number, inner: number): CardRow {
  if (input === 0 || output === 0)
    return { input: input && inner, output: output && inner };
  const room = inner - COLUMN_GAP;
  const scale = input + output > room ? room / (input + output) : 1;
  // Not rounded down: a side a fraction of a pixel narrower than its text cuts it.
  return { input: input * scale, output: output * scale };
}

export function cardLayout(data: CanvasNodeData): CardLayout {
  const outputs = outputPins(data);
  const count = Math.max(data.inputs.length, outputs.length);
  const needs: CardRow[] = [];
  for (let i = 0; i < count; i++) {
    const input = data.inputs[i];
    const output = outputs[i];
    needs.push({
      input: input ? rowWidth(input, true) : 0,
      output: output ? rowWidth(output, false) : 0,
    });
  }
  const bodyNeed = needs.reduce(
    (w, r) => Math.max(w, rowNeed(r.input, r.output)),
    0,
  );
  const extras = headerExtras();
  const headerNeed = 2 * PAD_X + textWidth(data.label, 600) + extras;
  const inner = Math.ceil(
    Math.min(
      CARD_MAX_WIDTH - 2 * BORDER,
      Math.max(CARD_MIN_WIDTH - 2 * BORDER, headerNeed, bodyNeed),
    ),
  );
  const height =
    2 * BORDER +
    HEADER_HEIGHT +
    (count > 0 ? 2 * BODY_PADDING + count * ROW_HEIGHT : 0);
  const handles = [
    ...data.inputs.map((p, i) => handleAt(p, i, true, inner)),
    ...outputs.map((p, i) => handleAt(p, i, false, inner)),
  ];
  return {
    width: inner + 2 * BORDER,
    height,
    rows: needs.map((r) => fitRow(r.input, r.output, inner)),
    labelWidth: inner - 2 * PAD_X - extras,
    handles,
  };
}

/** The full text for the tooltip when the room shown cuts it, else nothing. */
export const cutTitle = (text: string, room: number) =>
  textWidth(text, 600) > room ? text : undefined;

/** A pin row's label as the tooltip when its side of the row cuts it. */
export const pinRowTitle = (pin: CanvasPin, input: boolean, room: number) =>
  rowWidth(pin, input) > room ? pin.label || undefined : undefined;
