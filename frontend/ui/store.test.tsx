import { act, render } from "@testing-library/react";
import { Provider } from "react-redux";
import { describe, expect, it } from "vitest";
import {
  createAppStore,
  selectAlreadyInUse,
  selectSecondScreenConnected,
  selectTabID,
  selectThemeMode,
  setAlreadyInUse,
  setSecondScreenConnected,
  setTabID,
  setThemeMode,
  useAppSelector,
} from "./store";

describe("ui slice", () => {
  it("starts dark, with no tab identifier and both flags off", () => {
    expect(createAppStore().getState().ui).toEqual({
      themeMode: "dark",
      tabID: "",
      alreadyInUse: false,
      secondScreenConnected: false,
    });
  });

  it.each([
    { action: setThemeMode("light"), select: selectThemeMode, value: "light" },
    { action: setTabID("k2j4h5"), select: selectTabID, value: "k2j4h5" },
    { action: setAlreadyInUse(true), select: selectAlreadyInUse, value: true },
    { action: setSecondScreenConnected(true), select: selectSecondScreenConnected, value: true },
  ])("$action.type replaces its one field", ({ action, select, value }) => {
    const store = createAppStore();
    const before = store.getState().ui;
    store.dispatch(action);
    const after = store.getState().ui;
    expect(select(store.getState())).toBe(value);
    const changed = Object.keys(after).filter(
      (key) => after[key as keyof typeof after] !== before[key as keyof typeof before],
    );
    expect(changed).toHaveLength(1);
  });

  it("does not re-render a subscriber when its field is set to the same value", () => {
    const store = createAppStore();
    let renders = 0;
    function Watcher() {
      renders++;
      return <span>{String(useAppSelector(selectAlreadyInUse))}</span>;
    }
    render(
      <Provider store={store}>
        <Watcher />
      </Provider>,
    );
    act(() => void store.dispatch(setAlreadyInUse(true)));
    expect(renders).toBe(2);
    act(() => void store.dispatch(setAlreadyInUse(true)));
    act(() => void store.dispatch(setTabID("other")));
    expect(renders).toBe(2);
  });
});
