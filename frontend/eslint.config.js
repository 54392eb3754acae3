// Lint rules of the front end: recommended JavaScript and TypeScript rules,
// the rules of hooks, and the direction of imports between the layers: the
// network layer (net/) never imports the UI (ui/); the UI subscribes to it.
import js from "@eslint/js";
import globals from "globals";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

export default tseslint.config(
  { ignores: ["dist", "node_modules"] },
  {
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    files: ["**/*.{ts,tsx}"],
    languageOptions: { ecmaVersion: 2022, globals: { ...globals.browser, ...globals.node } },
    plugins: { "react-hooks": reactHooks },
    rules: { ...reactHooks.configs.recommended.rules },
  },
  {
    files: ["net/**/*.{ts,tsx}"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            {
              group: ["**/ui", "**/ui/**"],
              message: "The network layer imports nothing from the UI: emit an event that the UI subscribes to.",
            },
          ],
        },
      ],
    },
  },
);
