// The screen always sends every query parameter of a request, with an empty
// value when it has none; a missing one is answered 400 naming it.
export function missingParamAnswer(params, names) {
  const missing = names.filter((name) => !params.has(name));
  return missing.length === 0
    ? undefined
    : { status: 400, json: { error: `missing query parameter ${missing.join(', ')}` } };
}
