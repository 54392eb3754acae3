// Impairs the network of the private namespace the benchmark runs in (its
// loopback carries all of the run's traffic). Every rule sits on the output
// hook, so each packet is judged once on its way, and touches UDP only,
// which is all the media and its repair requests (RTP, RTCP, ICE), while the
// signaling socket stays up. Loss and blackouts are nftables rules. Delay
// with jitter is an iptables NFQUEUE rule that hands the packets to the
// packet delayer, which holds each for its random time: the kernels this
// runs on lack netem, and nftables' own queue statement is not built into
// every kernel that has the older target.
import { execFileSync } from 'node:child_process';
import { startPacketDelayer } from './packet-delayer.js';

const TABLE = 'plumo_impair';
const CHAIN = 'output';
const QUEUE = 0;
const QUEUE_RULE = ['OUTPUT', '-p', 'udp', '-j', 'NFQUEUE', '--queue-num', `${QUEUE}`];
const run = (command, args) => execFileSync(command, args, { stdio: ['ignore', 'ignore', 'pipe'] });
const nft = (...args) => run('nft', args);
const iptables = (...args) => run('iptables-legacy', args);
const addDropRule = (...match) =>
  nft('add', 'rule', 'inet', TABLE, CHAIN, 'meta', 'l4proto', 'udp', ...match, 'counter', 'drop');

/**
 * Creates the (empty) filter; packetDelayer: the packet_delayer program. Answers
 * {loss(percent), blackout(), jitter(meanMs, jitterMs), clear(), dropped(), delayed(), delayerLost(), close()}.
 */
export function startPacketFilter({ packetDelayer }) {
  nft('add', 'table', 'inet', TABLE);
  nft('add', 'chain', 'inet', TABLE, CHAIN, '{ type filter hook output priority 0 ; policy accept ; }');
  // Packets the rules dropped, the delayer held, and the kernel dropped on their way to the delayer, up to
  // the last clear(), added up as they are cleared.
  let dropped = 0;
  let delayed = 0;
  let delayerLost = 0;
  let delayer = null;
  const counted = () => {
    const listing = JSON.parse(
      execFileSync('nft', ['-j', 'list', 'chain', 'inet', TABLE, CHAIN], { encoding: 'utf8' }),
    );
    const rules = listing.nftables.filter((entry) => entry.rule).map((entry) => entry.rule.expr);
    return rules.flat().reduce((sum, expression) => sum + (expression.counter?.packets ?? 0), 0);
  };
  const clear = async () => {
    dropped += counted();
    nft('flush', 'chain', 'inet', TABLE, CHAIN);
    if (!delayer) return;
    iptables('-D', ...QUEUE_RULE);
    const counts = await delayer.stop();
    delayed += counts.delayed;
    delayerLost += counts.lost;
    delayer = null;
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
    /**
     * Delays every UDP packet by meanMs give or take up to jitterMs, evenly spread, until clear().
     * Resolves false when this kernel has no NFQUEUE target.
     */
    async jitter(meanMs, jitterMs) {
      const started = await startPacketDelayer(packetDelayer, { queue: QUEUE, meanMs, jitterMs });
      try {
        iptables('-A', ...QUEUE_RULE);
      } catch (error) {
        await started.stop();
        if (error.code === 'ENOENT') throw error;
        return false;
      }
      delayer = started;
      return true;
    },
    clear,
    /** UDP packets dropped so far, over every rule since the start. */
    dropped: () => dropped + counted(),
    /** UDP packets the delayer held, over every jitter phase that has been cleared. */
    delayed: () => delayed,
    /** UDP packets lost on their way to the delayer (not the network's loss), counted as delayed() is. */
    delayerLost: () => delayerLost,
    async close() {
      await clear();
      nft('delete', 'table', 'inet', TABLE);
    },
  };
}
