// The freedesktop screen saver on the scenario's private session bus (a
// python-dbusmock service), so a scenario can see which display-sleep
// inhibitions the screen holds.
import { execFile, spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const run = promisify(execFile);
const TEMPLATE = fileURLToPath(new URL('../host/power/screensaver_mock.py', import.meta.url));
const SERVICE = 'org.freedesktop.ScreenSaver';

/** Starts the service; resolves with {activeInhibitors(), close()}. */
export async function startScreenSaver() {
  if (!process.env.DBUS_SESSION_BUS_ADDRESS) throw new Error('the scenarios run inside dbus-run-session');
  const mock = spawn('/usr/bin/python3', ['-m', 'dbusmock', '--session', '--template', TEMPLATE], { stdio: 'ignore' });
  for (let tries = 0; tries < 100 && !(await hasOwner()); tries++) await new Promise((r) => setTimeout(r, 100));
  return {
    /** How many inhibitions are held now. */
    async activeInhibitors() {
      const { stdout } = await run('dbus-send', [
        '--session', '--print-reply', `--dest=${SERVICE}`, '/org/freedesktop/ScreenSaver', `${SERVICE}.ActiveInhibitors`,
      ]);
      return (stdout.match(/dict entry\(/g) ?? []).length;
    },
    close() {
      mock.kill('SIGTERM');
      return Promise.resolve();
    },
  };
}

async function hasOwner() {
  const { stdout } = await run('dbus-send', [
    '--session', '--print-reply', '--dest=org.freedesktop.DBus', '/org/freedesktop/DBus',
    'org.freedesktop.DBus.NameHasOwner', `string:${SERVICE}`,
  ]);
  return stdout.includes('boolean true');
}
