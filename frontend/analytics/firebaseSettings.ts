// When Firebase Analytics runs at all: the web app configuration must name
// the key, the app and the measurement.
export function firebaseConfigured(config: { apiKey: string; appId: string; measurementId: string }): boolean {
  return config.apiKey !== "" && config.appId !== "" && config.measurementId !== "";
}
