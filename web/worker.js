// The page's worker: the module runs here, so that a large or hostile
// picture never holds up the page. It keeps the picture's bytes as the
// converter reads them (the file's own, or the browser's pixels written as
// a PNG where our decoders leave a format to the browser).
'use strict';
let module = null;
let picture = null;  // Uint8Array
const ready = BitloomModule().then((m) => { module = m; });

function text(pointer) { return module.UTF8ToString(pointer); }

function withString(value, body) {
  const size = module.lengthBytesUTF8(value) + 1;
  const pointer = module._malloc(size);
  module.stringToUTF8(value, pointer, size);
  try { return body(pointer); } finally { module._free(pointer); }
}

function withBytes(bytes, body) {
  const pointer = module._malloc(Math.max(1, bytes.length));
  module.HEAPU8.set(bytes, pointer);
  try { return body(pointer); } finally { module._free(pointer); }
}

// The most of a picture any conversion reads: the canvas's 1000 x 999 pixels.
const READ_WIDTH = 1000, READ_HEIGHT = 999;

// Pixels from the browser's decoder, colour management and premultiplying off.
async function browserPixels(bytes) {
  const bitmap = await createImageBitmap(new Blob([bytes]),
    { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  const width = Math.min(bitmap.width, READ_WIDTH), height = Math.min(bitmap.height, READ_HEIGHT);
  const canvas = new OffscreenCanvas(Math.max(width, 1), Math.max(height, 1));
  const context = canvas.getContext('2d', { colorSpace: 'srgb', willReadFrequently: true });
  context.drawImage(bitmap, 0, 0);
  const rgba = context.getImageData(0, 0, Math.max(width, 1), Math.max(height, 1)).data;
  const answer = withBytes(rgba, (p) => JSON.parse(text(
    module._bitloom_pixels_to_png(p, width, height, bitmap.width, bitmap.height))));
  bitmap.close();
  if (answer.error) return answer;
  return { png: module.HEAPU8.slice(answer.pointer, answer.pointer + answer.size) };
}

async function load(bytes) {
  let size = withBytes(bytes, (p) => JSON.parse(text(module._bitloom_picture_size(p, bytes.length))));
  if (size.browser) {
    let made;
    try {
      made = await browserPixels(bytes);
    } catch (e) {
      return { error: 'the browser cannot decode this picture' };
    }
    if (made.error) return made;
    bytes = made.png;
    size = withBytes(bytes, (p) => JSON.parse(text(module._bitloom_picture_size(p, bytes.length))));
  }
  if (!size.error) picture = bytes;
  return size;
}

onmessage = async (event) => {
  await ready;
  const { id, op } = event.data;
  let answer;
  if (op === 'tables') answer = JSON.parse(text(module._bitloom_tables()));
  else if (op === 'update') answer = withString(event.data.request, (p) => JSON.parse(text(module._bitloom_update(p))));
  else if (op === 'load') answer = await load(new Uint8Array(event.data.bytes));
  else if (op === 'convert') {
    const start = performance.now();
    answer = picture
      ? withString(event.data.request, (r) => withBytes(picture, (p) =>
          JSON.parse(text(module._bitloom_convert(r, p, picture.length)))))
      : { none: true };
    answer.ms = performance.now() - start;  // what bench/web_bench.py reports
  }
  postMessage({ id, answer });
};
