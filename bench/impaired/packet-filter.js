// Impairs the network of the private namespace the benchmark runs in (its
// loopback carries all of the run's traffic). Loss and blackouts are
// nftables rules on the output hook, so every packet is judged once on its
// way; they touch UDP only, which is all the media and its repair requests
// (RTP, RTCP, ICE), while the signaling socket stays up. Delay and jitter
// need the kernel's netem queueing discipline, which not every kernel has.
import { execFileSync } from 'node:child_process';

const TABLE = 'plumo_impair';
const CHAIN = 'output';
const run = (command, args) => execFileSync(command, args, { stdio: ['ignore', 'ignore', 'pipe'] });
const nft = (...args) => run('nft', args);
const addDropRule = (...match) =>
  nft('add', 'rule', 'inet', TABLE, CHAIN, 'meta', 'l4proto', 'udp', ...match, 'counter', 'drop');

/** Creates the (empty) filter; answers {loss(percent), blackout(), jitter(meanMs, jitterMs), clear(), dropped(), close()}. */
export function startPacketFilter() {
  nft('add', 'table', 'inet', TABLE);
  nft('add', 'chain', 'inet', TABLE, CHAIN, '{ type filter hook output priority 0 ; policy accept ; }');
  let netem = false;
  // Packets the rules dropped since the last clear(), added up as they are cleared.
  let dropped = 0;
  const counted = () => {
    const listing = JSON.parse(
      execFileSync('nft', ['-j', 'list', 'chain', 'inet', TABLE, CHAIN], { encoding: 'utf8' }),
    );
    const rules = listing.nftables.filter((entry) => entry.rule).map((entry) => entry.rule.expr);
    return rules.flat().reduce((sum, expression) => sum + (expression.counter?.packets ?? 0), 0);
  };
  const clear = () => {
    dropped += counted();
    nft('flush', 'chain', 'inet', TABLE, CHAIN);
    if (netem) run('tc', ['qdisc', 'del', 'dev', 'lo', 'root']);
    netem = false;
  };
  return {
    /** Drops each UDP packet with the given chance, in percent (whole numbers). */
    loss(percent) {
      addDropRule('numgen', 'random', 'mod', '100', 'lt', `${percent}`);
    },
    /** Drops every UDP packet until clear(). */
    blackout() {
      addDropRule();
    },
    /** Delays every packet by meanMs give or take jitterMs; false when this kernel has no netem. */
    jitter(meanMs, jitterMs) {
      try {
        run('tc', ['qdisc', 'add', 'dev', 'lo', 'root', 'netem', 'delay', `${meanMs}ms`, `${jitterMs}ms`]);
      } catch {
        return false;
      }
      netem = true;
      return true;
    },
    clear,
    /** UDP packets dropped so far, over every rule since the start. */
    dropped: () => dropped + counted(),
    close() {
      clear();
      nft('delete', 'table', 'inet', TABLE);
    },
  };
}
