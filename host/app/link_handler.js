// Opens links that ask for a new window (target "_blank") to a web, mail or
// telephone address with the system's default handler, instead of inside the
// screen's web view. Every other click keeps its default behaviour. Runs as
// one of the bridge's start-up scripts, with the bridge as `host`.
{
  const openablePrefixes = ["http://", "https://", "mailto:", "tel:"];

  const nearestAnchor = (node) => {
    for (let element = node; element; element = element.parentElement) {
      if (element instanceof HTMLAnchorElement) return element;
    }
    return null;
  };

  const openInSystemHandler = (event) => {
    const anchor = nearestAnchor(event.target);
    if (!anchor || anchor.target !== "_blank") return;
    const address = anchor.href;
    if (!address || !openablePrefixes.some((prefix) => address.startsWith(prefix))) return;
    event.preventDefault();
    host.invoke("plugin:opener|open_url", { url: address }).catch((error) => console.error("[link]", error));
  };

  document.addEventListener("DOMContentLoaded", () => document.body?.addEventListener("click", openInSystemHandler));
}
