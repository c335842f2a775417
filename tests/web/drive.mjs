// Driving a page in a game, shared by the browser suite and the measuring scripts.

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Steers the ship left and right, 0.9 s each way, until the returned stop() is awaited (the
// caller holds fire itself).
export function steer(page) {
  let steering = true;
  const loop = (async () => {
    for (let i = 0; steering; ++i) {
      await page.keyboard.down(i % 2 ? 'ArrowLeft' : 'ArrowRight');
      await sleep(900);
      await page.keyboard.up(i % 2 ? 'ArrowLeft' : 'ArrowRight');
    }
  })();
  return async () => {
    steering = false;
    await loop;
  };
}
