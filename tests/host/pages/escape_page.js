// See escape_page.html. The foreign origin and the address the page may leave
// for come in the query.
const host = window.__PLUMO_HOST__;
const params = new URLSearchParams(location.search);
const foreign = params.get("foreign");
const report = (level, text) =>
  host.invoke("log_to_stdout", { level, args: text });

const escapes = [
  ["navigation", () => (location.href = `${foreign}/away.html`)],
  [
    "form",
    () => {
      const form = document.getElementById("form");
      form.action = `${foreign}/form`;
      form.submit();
    },
  ],
  [
    "frame",
    () => {
      const frame = document.createElement("iframe");
      frame.src = `${foreign}/frame.html`;
      document.body.appendChild(frame);
    },
  ],
  ["window.open", () => window.open(`${foreign}/popup.html`)],
  ["blank link", () => document.getElementById("ftp").click()],
  ["unshowable response", () => (location.href = "octet.bin")],
  ["download link", () => document.getElementById("download").click()],
  ["leave", () => (location.href = params.get("leave"))],
];

async function main() {
  if (params.has("kiosk")) {
    let opened;
    try {
      opened = {
        resolved: await host.invoke("plugin:opener|open_url", {
          url: "https://plumo.example/download",
        }),
      };
    } catch (error) {
      opened = { rejected: error };
    }
    await report("result", JSON.stringify(opened));
    return;
  }
  let next = 0;
  window.addEventListener("keydown", async (event) => {
    if (event.key !== "n" || next >= escapes.length) return;
    // At once, while the key press still counts as the user's gesture.
    const [name, escape] = escapes[next++];
    escape();
    await report("escape", name);
  });
  await report("escape", "ready");
}

main();
