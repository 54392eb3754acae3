// The phone's moving test picture: a canvas drawn at a fixed frame rate with a
// sweeping bar and a bouncing block (so motion and dropped frames show), an
// "UP" arrow (so rotation shows), the frame number and clock in large type,
// the phone's label, and the machine-readable stripe along the top.
import { STRIPE_BITS, STRIPE_HEIGHT, STRIPE_ROWS, stripeCells } from './stripe-layout.js';

/**
 * Starts drawing; answers {track, frames(), hold(still), stop()}. The track is the canvas capture at `fps`,
 * which makes a frame only when the canvas changed: while held still nothing is drawn, so the picture
 * stands still and no video goes out, as with a phone's paused screen.
 * onFrame(frame, now) runs after each frame is drawn with the time stamped into it.
 */
export function startTestPicture({ width, height, fps, label, onFrame = () => {} }) {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  document.body.append(canvas);
  const context = canvas.getContext('2d');
  let frame = 0;
  const draw = () => {
    frame += 1;
    const now = Date.now();
    drawFrame(context, { width, height, frame, now, label });
    onFrame(frame, now);
  };
  draw();
  let timer = setInterval(draw, 1000 / fps);
  const [track] = canvas.captureStream(fps).getVideoTracks();
  return {
    track,
    frames: () => frame,
    hold: (still) => {
      clearInterval(timer);
      timer = still ? undefined : setInterval(draw, 1000 / fps);
    },
    stop: () => {
      clearInterval(timer);
      track.stop();
    },
  };
}

function drawFrame(context, { width, height, frame, now, label }) {
  const stripeHeight = Math.round(height * STRIPE_HEIGHT);
  context.fillStyle = `hsl(${(frame * 2) % 360}, 45%, 30%)`;
  context.fillRect(0, 0, width, height);

  const barX = ((frame * 8) % (width + 80)) - 80;
  context.fillStyle = '#f0f0f0';
  context.fillRect(barX, stripeHeight, 40, height - stripeHeight);
  const period = 2 * (height - stripeHeight - 120);
  const phase = (frame * 6) % period;
  const blockY = stripeHeight + (phase < period / 2 ? phase : period - phase);
  context.fillStyle = '#ffcc00';
  context.fillRect(width - 200, blockY, 120, 120);

  drawUpArrow(context, width * 0.12, height * 0.5, height * 0.3);

  context.fillStyle = '#ffffff';
  context.textAlign = 'center';
  context.textBaseline = 'middle';
  context.font = `bold ${Math.round(height * 0.2)}px monospace`;
  context.fillText(`#${frame}`, width / 2, height * 0.42);
  context.font = `${Math.round(height * 0.08)}px monospace`;
  context.fillText(new Date(now).toISOString().slice(11, 23), width / 2, height * 0.62);
  context.font = `${Math.round(height * 0.05)}px sans-serif`;
  context.fillText(label, width / 2, height * 0.8);

  drawStripe(context, width, stripeHeight, [now, frame]);
}

function drawUpArrow(context, x, y, size) {
  context.fillStyle = '#00ce93';
  context.beginPath();
  context.moveTo(x, y - size / 2);
  context.lineTo(x + size / 3, y - size / 8);
  context.lineTo(x - size / 3, y - size / 8);
  context.closePath();
  context.fill();
  context.fillRect(x - size / 10, y - size / 8, size / 5, size * 0.6);
  context.font = `bold ${Math.round(size / 5)}px sans-serif`;
  context.textAlign = 'center';
  context.fillText('UP', x, y + size * 0.6);
}

function drawStripe(context, width, stripeHeight, values) {
  const rowHeight = stripeHeight / STRIPE_ROWS;
  const cellWidth = width / STRIPE_BITS;
  values.forEach((value, row) => {
    stripeCells(value).forEach((white, bit) => {
      context.fillStyle = white ? '#ffffff' : '#000000';
      context.fillRect(
        Math.floor(bit * cellWidth),
        Math.floor(row * rowHeight),
        Math.ceil(cellWidth),
        Math.ceil(rowHeight),
      );
    });
  });
}
