// Unmounts what each test rendered, so no watcher or timer outlives its test.
import { cleanup } from "@testing-library/react";
import { afterEach } from "vitest";

afterEach(cleanup);
