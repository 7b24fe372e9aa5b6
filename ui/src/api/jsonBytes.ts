// A command's arguments as the UTF-8 bytes of their JSON, written in one pass: for a text of
// megabytes, JSON.stringify and then TextEncoder each take several times as long as this loop.
// The bytes are those of TextEncoder over JSON.stringify, escapes and lone surrogates alike.

// Room is made for this many UTF-16 units at a time, at six bytes each at most (\u001f).
const PIECE = 1 << 16;
const HEX = "0123456789abcdef";
const SHORT_ESCAPES: Record<number, number> = {
  0x08: 0x62, // \b
  0x09: 0x74, // \t
  0x0a: 0x6e, // \n
  0x0c: 0x66, // \f
  0x0d: 0x72, // \r
  0x22: 0x22, // \"
  0x5c: 0x5c, // \\
};

class Bytes {
  bytes: Uint8Array<ArrayBuffer> = new Uint8Array(1024);
  length = 0;

  room(count: number) {
    if (this.length + count <= this.bytes.length) return;
    const grown = new Uint8Array(
      Math.max(this.bytes.length * 2, this.length + count),
    );
    grown.set(this.bytes.subarray(0, this.length));
    this.bytes = grown;
  }

  /** Text that is ASCII already, such as the JSON of a number. */
  ascii(text: string) {
    this.room(text.length);
    for (let i = 0; i < text.length; i++)
      this.bytes[this.length++] = text.charCodeAt(i);
  }
}

function escaped(out: Uint8Array, at: number, unit: number): number {
  out[at++] = 0x5c;
  const short = SHORT_ESCAPES[unit];
  if (short !== undefined) {
    out[at++] = short;
    return at;
  }
  out[at++] = 0x75; // u
  for (let shift = 12; shift >= 0; shift -= 4)
    out[at++] = HEX.charCodeAt((unit >> shift) & 15);
  return at;
}

function writeString(into: Bytes, text: string) {
  into.room(1);
  into.bytes[into.length++] = 0x22;
  let i = 0;
  while (i < text.length) {
    const end = Math.min(text.length, i + PIECE);
    // One unit more: a pair that starts at the piece's last unit ends past it.
    into.room((end - i + 1) * 6 + 1);
    const out = into.bytes;
    let at = into.length;
    for (; i < end; i++) {
      const c = text.charCodeAt(i);
      if (c < 0x80) {
        if (c >= 0x20 && c !== 0x22 && c !== 0x5c) out[at++] = c;
        else at = escaped(out, at, c);
      } else if (c < 0x800) {
        out[at++] = 0xc0 | (c >> 6);
        out[at++] = 0x80 | (c & 63);
      } else if (c < 0xd800 || c > 0xdfff) {
        out[at++] = 0xe0 | (c >> 12);
        out[at++] = 0x80 | ((c >> 6) & 63);
        out[at++] = 0x80 | (c & 63);
      } else {
        const next = i + 1 < text.length ? text.charCodeAt(i + 1) : 0;
        if (c > 0xdbff || next < 0xdc00 || next > 0xdfff) {
          at = escaped(out, at, c);
          continue;
        }
        const point = 0x10000 + ((c - 0xd800) << 10) + (next - 0xdc00);
        out[at++] = 0xf0 | (point >> 18);
        out[at++] = 0x80 | ((point >> 12) & 63);
        out[at++] = 0x80 | ((point >> 6) & 63);
        out[at++] = 0x80 | (point & 63);
        i++;
      }
    }
    into.length = at;
  }
  into.room(1);
  into.bytes[into.length++] = 0x22;
}

/** Writes the value's JSON; false, writing nothing, where JSON.stringify would leave it out. */
function write(into: Bytes, value: unknown): boolean {
  if (typeof value === "string") {
    writeString(into, value);
    return true;
  }
  if (value === null || typeof value !== "object") {
    const json = JSON.stringify(value) as string | undefined;
    if (json === undefined) return false;
    into.ascii(json);
    return true;
  }
  if (Array.isArray(value)) {
    into.ascii("[");
    value.forEach((item, index) => {
      if (index > 0) into.ascii(",");
      if (!write(into, item)) into.ascii("null");
    });
    into.ascii("]");
    return true;
  }
  into.ascii("{");
  let first = true;
  for (const [key, item] of Object.entries(value)) {
    const start = into.length;
    if (!first) into.ascii(",");
    writeString(into, key);
    into.ascii(":");
    if (write(into, item)) first = false;
    else into.length = start;
  }
  into.ascii("}");
  return true;
}

/** The UTF-8 bytes of the arguments' JSON. */
export function jsonBytes(
  args: Record<string, unknown>,
): Uint8Array<ArrayBuffer> {
  const into = new Bytes();
  write(into, args);
  return into.bytes.subarray(0, into.length);
}

/** How many units the arguments' texts and keys hold: the least their JSON can take. */
export function textUnits(value: unknown): number {
  if (typeof value === "string") return value.length;
  if (value === null || typeof value !== "object") return 0;
  let units = 0;
  for (const [key, item] of Object.entries(value))
    units += (Array.isArray(value) ? 0 : key.length) + textUnits(item);
  return units;
}
