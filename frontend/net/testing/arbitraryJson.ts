// Generators for the property tests of the readers of backend and phone
// messages: any JSON value, with object keys that include the names readers
// look up and the names JavaScript treats specially, so that a reader meets
// both its own fields with wrong values and prototype-shaped traps.
import fc from "fast-check";

const SPECIAL_KEYS = ["toString", "valueOf", "__proto__", "constructor", "hasOwnProperty"];

/** Any JSON value whose object keys come from `fieldNames`, the special names, or anywhere. */
export function jsonValueWithKeys(fieldNames: readonly string[]): fc.Arbitrary<unknown> {
  const key = fc.oneof(fc.constantFrom(...fieldNames, ...SPECIAL_KEYS), fc.string());
  const { value } = fc.letrec<{ value: unknown }>((tie) => ({
    value: fc.oneof(
      { depthSize: "small" },
      fc.constant(null),
      fc.boolean(),
      fc.double({ noNaN: true, noDefaultInfinity: true }),
      fc.integer(),
      fc.string(),
      fc.array(tie("value"), { maxLength: 4 }),
      fc.dictionary(key, tie("value"), { maxKeys: 6 }),
    ),
  }));
  return value;
}

/** A JSON object whose keys come from `fieldNames`, the special names, or anywhere. */
export function jsonObjectWithKeys(fieldNames: readonly string[]): fc.Arbitrary<Record<string, unknown>> {
  return fc.dictionary(
    fc.oneof(fc.constantFrom(...fieldNames, ...SPECIAL_KEYS), fc.string()),
    jsonValueWithKeys(fieldNames),
    { maxKeys: 8 },
  );
}

/** Any text: JSON of any value, or arbitrary characters. */
export function anyText(fieldNames: readonly string[]): fc.Arbitrary<string> {
  return fc.oneof(
    jsonValueWithKeys(fieldNames).map((value) => JSON.stringify(value) ?? ""),
    fc.string(),
    fc.json(),
  );
}
