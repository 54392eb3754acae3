// The phone simulator's line commands (typed on stdin of the CLI): each names
// an optional phone (by private IP, default the first) and what it should do.

export const COMMAND_HELP = `commands (IP optional, default the first phone):
  state [IP] key=value ...        merge into the phone state and report it ("connection_state")
  orientation [IP] NAME           portrait | portraitUpsideDown | landscapeLeft | landscapeRight | fullScreen
  capture [IP] on|off             screen capture flag
  resolution [IP] WxH             reported stream resolution
  layout [IP] splitscreen|none    layout the phone asks for
  gamemode [IP] on|off            game mode, reported as "game_mode"
  picture [IP] still|moving       hold the picture still (no video goes out) or let it move again
  leave [IP] / join [IP]          disconnect from / reconnect to the backend
  status [IP]                     print the phone's status as JSON
  screenshot [IP] PATH            save the phone's own picture
  help, quit`;

const onOff = (word) => {
  if (word !== 'on' && word !== 'off') throw new Error(`expected on or off, got "${word}"`);
  return word === 'on';
};

/** "true"/"false" become booleans, whole numbers become numbers, anything else stays text. */
const valueOf = (text) =>
  text === 'true' ? true : text === 'false' ? false : /^-?\d+$/.test(text) ? Number(text) : text;

const ACTIONS = {
  state: (phone, args) =>
    phone.setState(
      Object.fromEntries(
        args.map((pair) => {
          const at = pair.indexOf('=');
          if (at <= 0) throw new Error(`expected key=value, got "${pair}"`);
          return [pair.slice(0, at), valueOf(pair.slice(at + 1))];
        }),
      ),
    ),
  orientation: (phone, [name]) => phone.setState({ orientation: name }),
  capture: (phone, [word]) => phone.setState({ screenCapture: onOff(word) }),
  resolution: (phone, [size]) => {
    const match = /^(\d+)x(\d+)$/.exec(size ?? '');
    if (!match) throw new Error('expected WxH');
    return phone.setState({ resolutionW: Number(match[1]), resolutionH: Number(match[2]) });
  },
  layout: (phone, [layoutType]) => phone.setState({ layoutType }),
  gamemode: (phone, [word]) => phone.setState({ gameMode: onOff(word) }, 'game_mode'),
  picture: (phone, [word]) => {
    if (word !== 'still' && word !== 'moving') throw new Error(`expected still or moving, got "${word}"`);
    return phone.holdPicture(word === 'still');
  },
  leave: (phone) => phone.leave(),
  join: (phone) => phone.join(),
  status: (phone) => phone.status(),
  screenshot: async (phone, [path]) => {
    if (!path) throw new Error('expected a file path');
    await phone.screenshot(path);
    return { saved: path };
  },
};

/**
 * Runs one command line against the phones (Map by private IP, in start order).
 * Resolves with what to print, or 'quit'; throws with a message for a bad line.
 */
export async function runCommand(line, phones) {
  const [name, ...words] = line.trim().split(/\s+/);
  if (name === '' || name === undefined) return undefined;
  if (name === 'quit') return 'quit';
  if (name === 'help') return COMMAND_HELP;
  const action = ACTIONS[name];
  if (!action) throw new Error(`unknown command "${name}" (try help)`);
  const named = phones.get(words[0]);
  const phone = named ?? phones.values().next().value;
  if (!phone) throw new Error('no phone runs');
  return action(phone, named ? words.slice(1) : words);
}
