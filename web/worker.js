// The page's worker: the module runs here, so that a large or hostile
// picture never holds up the page. It keeps the picture's bytes as the
// converter reads them (the file's own, or the browser's pixels written as
// a PNG where our decoders leave a format to the browser).
'use strict';
let module = null;
let picture = null;  // Uint8Array
let lastRoute = '';  // how the browser's pixels were last read: 'webgl2' or '2d'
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

// The bitmap's pixels read through a WebGL2 texture: uploaded unpremultiplied
// and read back as they are, so a translucent pixel keeps its level (a 2D
// canvas stores it premultiplied and gives it back one off). null where the
// browser has no WebGL2 or the bitmap is larger than a texture may be.
function texturePixels(bitmap, width, height) {
  try {
    const gl = new OffscreenCanvas(1, 1).getContext('webgl2');
    if (!gl || bitmap.width > gl.getParameter(gl.MAX_TEXTURE_SIZE) || bitmap.height > gl.getParameter(gl.MAX_TEXTURE_SIZE))
      return null;
    gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
    gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, gl.RGBA, gl.UNSIGNED_BYTE, bitmap);
    gl.bindFramebuffer(gl.FRAMEBUFFER, gl.createFramebuffer());
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, gl.getParameter(gl.TEXTURE_BINDING_2D), 0);
    if (gl.checkFramebufferStatus(gl.FRAMEBUFFER) !== gl.FRAMEBUFFER_COMPLETE) return null;
    const rgba = new Uint8Array(Math.max(width, 1) * Math.max(height, 1) * 4);
    // The texture's first row is the picture's top one.
    gl.readPixels(0, 0, Math.max(width, 1), Math.max(height, 1), gl.RGBA, gl.UNSIGNED_BYTE, rgba);
    const lost = gl.getError() !== gl.NO_ERROR;
    gl.getExtension('WEBGL_lose_context')?.loseContext();
    return lost ? null : rgba;
  } catch (e) {
    return null;
  }
}

// Pixels from the browser's decoder, colour management and premultiplying off.
async function browserPixels(bytes) {
  const bitmap = await createImageBitmap(new Blob([bytes]),
    { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  const width = Math.min(bitmap.width, READ_WIDTH), height = Math.min(bitmap.height, READ_HEIGHT);
  let rgba = texturePixels(bitmap, width, height);
  lastRoute = rgba ? 'webgl2' : '2d';
  if (!rgba) {
    const canvas = new OffscreenCanvas(Math.max(width, 1), Math.max(height, 1));
    const context = canvas.getContext('2d', { colorSpace: 'srgb', willReadFrequently: true });
    context.drawImage(bitmap, 0, 0);
    rgba = context.getImageData(0, 0, Math.max(width, 1), Math.max(height, 1)).data;
  }
  const answer = withBytes(rgba, (p) => JSON.parse(text(
    module._bitloom_pixels_to_png(p, width, height, bitmap.width, bitmap.height))));
  bitmap.close();
  if (answer.error) return answer;
  return { png: module.HEAPU8.slice(answer.pointer, answer.pointer + answer.size) };
}

async function load(bytes) {
  lastRoute = '';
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
  size.route = lastRoute;
  return size;
}

onmessage = async (event) => {
  await ready;
  const { id, op } = event.data;
  let answer;
  if (op === 'tables') answer = JSON.parse(text(module._bitloom_tables()));
  else if (op === 'update') answer = withString(event.data.request, (p) => JSON.parse(text(module._bitloom_update(p))));
  else if (op === 'thumbnails') {
    answer = withString(event.data.request, (p) => JSON.parse(text(module._bitloom_thumbnails(p))));
    answer.shades = module.HEAPU8.slice(answer.pointer, answer.pointer + answer.size);
  } else if (op === 'pasteData') answer = withString(event.data.text, (p) => JSON.parse(text(module._bitloom_paste_data(p))));
  else if (op === 'held') answer = picture;  // the bytes the conversions read (the tests look)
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
