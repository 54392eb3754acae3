// How every benchmark prints its figures: markdown tables, as they go on the
// issues, with the same rounding for a figure that was not measured.

/** A markdown table: the header row, its rule, then a row per array of cells. */
export function toMarkdownTable(header, rows) {
  return [header, header.map(() => '---'), ...rows].map((cells) => `| ${cells.join(' | ')} |`).join('\n');
}

/** Formats a number with `digits` decimals; '-' for a figure that was not measured. */
export const fixed = (digits) => (value) => (Number.isFinite(value) ? value.toFixed(digits) : '-');

/** Kilobytes as megabytes, one decimal. */
export const mb = (kb) => fixed(1)(kb / 1024);
