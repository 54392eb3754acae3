// GET /rest/v1/global-configuration: the hosted configuration table read as the
// Supabase client makes it (schema chosen by the Accept-Profile header, the
// project key in the apikey header, columns in ?select=), answered the way
// PostgREST answers it.
const SCHEMA = 'plumo';

export function configTable(request, backend) {
  const apikey = request.headers.apikey;
  const requiredKey = backend.options.supabaseKey;
  if (!apikey || (requiredKey !== undefined && apikey !== requiredKey)) {
    return {
      status: 401,
      json: { message: 'Invalid API key', hint: 'Double check your Supabase `anon` or `service_role` API key.' },
    };
  }
  const profile = request.headers['accept-profile'] ?? 'public';
  if (profile !== SCHEMA) {
    return {
      status: 406,
      json: {
        code: 'PGRST106',
        details: null,
        hint: null,
        message: `The schema must be one of the following: ${SCHEMA}`,
      },
    };
  }
  const columns = (request.params.get('select') ?? '*').split(',').map((column) => column.trim());
  const unknown = columns.filter((column) => !['*', 'name', 'value'].includes(column));
  if (unknown.length > 0) {
    return {
      status: 400,
      json: {
        code: '42703',
        details: null,
        hint: null,
        message: `column global-configuration.${unknown[0]} does not exist`,
      },
    };
  }
  const rows = backend.configRows.map((row) =>
    columns.includes('*') ? { ...row } : Object.fromEntries(columns.map((column) => [column, row[column] ?? null])),
  );
  const range = rows.length === 0 ? '*/*' : `0-${rows.length - 1}/*`;
  return { status: 200, json: rows, headers: { 'Content-Range': range } };
}
