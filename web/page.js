// The page: the main window's options, the target choice and the listing.
// Every decision (what a field is rewritten to, what a target sets, the
// listing and its command line) is the conversion library's, asked in the
// worker; this script only shows what it answers.
'use strict';
const $ = (id) => document.getElementById(id);
const worker = new Worker(URL.createObjectURL(new Blob([$('worker-source').textContent], { type: 'text/javascript' })));
let nextId = 1;
const waiting = new Map();
// data-busy on the body: whether the worker still has questions to answer
// (what a test waits on, and what the page's own wait cursor shows).
function markBusy() { document.body.dataset.busy = String(waiting.size > 0 || converting); }
worker.onmessage = (event) => {
  const resolve = waiting.get(event.data.id);
  waiting.delete(event.data.id);
  if (resolve) resolve(event.data.answer);
  // After the answer's own continuation has run.
  setTimeout(markBusy, 0);
};
function ask(op, data = {}, transfer = []) {
  const id = nextId++;
  return new Promise((resolve) => {
    waiting.set(id, resolve);
    markBusy();
    worker.postMessage({ id, op, ...data }, transfer);
  });
}

let tables = null;
let state = null;   // { main: {...}, choice: {...}, ... } as the worker last answered
let pictureName = '';
let listing = '';
let lastAnswer = null;
let converting = false, again = false;

function records(extra) {
  const parts = [];
  const add = (key, value) => parts.push(key + '\x1F' + value + '\x1E');
  for (const [key, value] of Object.entries(state.main)) add('main.' + key, value);
  for (const [key, value] of Object.entries(state.choice)) add('choice.' + key, value);
  for (const [key, value] of Object.entries(extra || {})) add(key, value);
  return parts.join('');
}

function fill(select, entries, grouped) {
  select.textContent = '';
  entries.forEach((entry, index) => {
    const option = document.createElement('option');
    option.value = String(index);
    option.textContent = entry;
    select.appendChild(option);
  });
}

const mainLists = ['invert', 'padding', 'byteOrder', 'rle', 'radix'];
const entryFields = ['width', 'height', 'rowPrefix', 'wrap'];

function show(answer) {
  state = answer;
  const m = state.main;
  for (const name of mainLists) $(name).value = m[name];
  fill($('notation'), state.notations);
  $('notation').value = m.notation;
  for (const name of entryFields) if (document.activeElement !== $(name) || $(name).dataset.applied) $(name).value = m[name];
  $('target').value = state.target;
  const target = tables.targets[state.target];
  $('legend').textContent = target.legend;
  $('words').textContent = state.title + ': ' + state.words;
  $('customise').textContent = state.custom ? 'Custom settings (shown)' : 'Custom settings';
  $('customise').setAttribute('aria-expanded', String(state.custom));
  $('custom').hidden = !state.custom;
  if (state.custom) showCustom();
  $('drawcall-box').hidden = !state.drawCall;
  $('drawcall').textContent = state.drawCall;
}

// A custom choice's settings, each as the converter's word for it.
const customLabels = {
  byteOrder: 'Byte order', bitOrder: 'Bit order', rotate: 'Rotate', flip: 'Flip', cell: 'Cell (WxH or none)',
  align: 'Align', sizeHeader: 'Size header', label: 'Label', equate: 'Equate', format: 'Format',
  cAttribute: 'C attribute', lineEnd: 'Line end', threshold: 'Threshold', dither: 'Dither', planes: 'Planes',
  mask: 'Mask', maskColour: 'Mask colour (RRGGBB or none)', maskInterleave: 'Mask interleave',
  maskPolarity: 'Mask polarity', preshift: 'Pre-shifted copies', commentArt: 'Comment art',
};
function showCustom() {
  const box = $('custom');
  const focused = document.activeElement && box.contains(document.activeElement) ? document.activeElement.id : '';
  box.textContent = '';
  for (const [key, label] of Object.entries(customLabels)) {
    if (!(key in state.choice)) continue;
    const row = document.createElement('div');
    row.className = 'row';
    const caption = document.createElement('label');
    caption.htmlFor = 'custom-' + key;
    caption.textContent = label + ':';
    let control;
    const words = tables.words[key];
    if (words) {
      control = document.createElement('select');
      for (const word of words) {
        const option = document.createElement('option');
        option.value = option.textContent = word;
        control.appendChild(option);
      }
    } else {
      control = document.createElement('input');
      control.type = 'text';
    }
    control.id = 'custom-' + key;
    control.value = state.choice[key];
    const apply = () => {
      if (state.choice[key] === control.value) return;
      state.choice[key] = control.value;
      update({ event: 'layout' });
    };
    control.addEventListener('change', apply);
    if (!words) control.addEventListener('keydown', (e) => { if (e.key === 'Enter') { e.preventDefault(); apply(); } });
    row.append(caption, control);
    box.appendChild(row);
  }
  if (focused && $(focused)) $(focused).focus();
}

async function convert() {
  if (converting) { again = true; return; }
  converting = true;
  do {
    again = false;
    const answer = await ask('convert', { request: records({ name: pictureName }) });
    if (again) continue;
    // The thumbnails asked before the listing is shown, so that both come in one frame.
    const thumbnails = await askThumbnails();
    if (again) continue;
    showListing(answer);
    showThumbnails(thumbnails);
    performance.mark('bitloom-thumbnails');
    // Once the frame with them has been painted (what bench/web_bench.py reports).
    requestAnimationFrame(() => setTimeout(() => performance.mark('bitloom-painted'), 0));
  } while (again);
  converting = false;
  markBusy();
}

function setStatus(message, error) {
  $('status').textContent = message;
  $('status').className = error ? 'error' : '';
}

function showListing(answer) {
  lastAnswer = answer;
  performance.mark('bitloom-listing');
  if (answer.none) {
    $('command').textContent = '';
    return;
  }
  $('command').textContent = answer.command;
  if (answer.error !== undefined) {
    listing = '';
    $('listing').textContent = '';
    setStatus('bitloom-convert: ' + answer.error, true);
    return;
  }
  listing = answer.listing;
  $('listing').textContent = listing;
  setStatus(answer.notes && answer.notes.length ? answer.notes.join(' ') : 'Ready.', false);
}

// The thumbnails: every target drawing the bytes shown (the listing's, or
// pasted data), as the Target window draws them, by the library's reading.
let showingPasted = false;
let pastedLine = '';
const THUMB_WIDTH = 128, THUMB_HEIGHT = 72;  // CSS pixels of a thumbnail's box
const SHADES = [[255, 255, 255], [0, 0, 0], [170, 170, 170], [85, 85, 85], [200, 0, 0], [230, 190, 0]];

function thumbButton(index) {
  const id = 'thumb-' + (index < 0 ? 'custom' : index);
  let button = $(id);
  if (button) return button;
  button = document.createElement('button');
  button.type = 'button';
  button.id = id;
  button.className = 'thumb';
  const box = document.createElement('span');
  box.className = 'box';
  box.appendChild(document.createElement('canvas'));
  const caption = document.createElement('span');
  caption.className = 'caption';
  button.append(box, caption);
  if (index >= 0) {
    const target = tables.targets[index];
    button.title = target.name + '\n' + target.legend;
    button.addEventListener('click', () => update({ event: 'target', index: String(index) }));
  }
  $('thumbs').appendChild(button);
  return button;
}

function drawThumb(thumb, shades) {
  const button = thumbButton(thumb.target);
  const name = thumb.target < 0 ? thumb.name : tables.targets[thumb.target].name;
  if (thumb.target < 0) button.title = thumb.name + '\n' + thumb.words;
  button.querySelector('.caption').textContent = thumb.width ? name + ' (' + thumb.note + ')' : name;
  button.setAttribute('aria-pressed', String(thumb.target < 0 ? state.custom : !state.custom && thumb.target === state.target));
  button.setAttribute('aria-label', name + ', ' + thumb.note);
  const canvas = button.querySelector('canvas');
  button.querySelector('.box').dataset.note = thumb.width ? '' : thumb.note;
  if (!thumb.width) {
    canvas.hidden = true;
    return;
  }
  canvas.hidden = false;
  canvas.width = thumb.width;
  canvas.height = thumb.height;
  const ratio = window.devicePixelRatio || 1;
  canvas.style.width = (thumb.width * thumb.scale / ratio) + 'px';
  canvas.style.height = (thumb.height * thumb.scale / ratio) + 'px';
  const image = new ImageData(thumb.width, thumb.height);
  const pixels = image.data;
  for (let i = 0, y = 0; y < thumb.height; ++y) {
    for (let x = 0; x < thumb.width; ++x, ++i) {
      const shade = shades[thumb.at + i];
      // What a mask hides: a checkerboard behind.
      const rgb = shade < SHADES.length ? SHADES[shade] : (x + y) % 2 ? [150, 200, 230] : [220, 240, 250];
      pixels.set(rgb, i * 4);
      pixels[i * 4 + 3] = 255;
    }
  }
  canvas.getContext('2d').putImageData(image, 0, 0);
}

function askThumbnails() {
  const ratio = window.devicePixelRatio || 1;
  return ask('thumbnails', { request: records({
    pasted: showingPasted ? '1' : '0', dataWidth: $('data-width').value, dataHeight: $('data-height').value,
    boxWidth: String(Math.round(THUMB_WIDTH * ratio)), boxHeight: String(Math.round(THUMB_HEIGHT * ratio)) }) });
}

async function drawThumbnails() {
  showThumbnails(await askThumbnails());
}

function showThumbnails(answer) {
  if (answer.showing !== null) $('showing').textContent = answer.showing;
  else if (showingPasted) $('showing').textContent = pastedLine;
  $('showing').className = 'note';
  for (const thumb of answer.thumbs) drawThumb(thumb, answer.shades);
  const custom = $('thumb-custom');
  if (custom) custom.hidden = !state.custom;
}

// Pasted sprite data read as the Target window reads it; what cannot be
// read is named, and the current bytes are shown again under the message.
async function pasteData(text) {
  const answer = await ask('pasteData', { text });
  if (answer.error !== undefined) {
    showingPasted = false;
    await drawThumbnails();
    $('showing').textContent = 'Not pasted: ' + answer.error + '. ' + $('showing').textContent;
    $('showing').className = 'note error';
    return;
  }
  if (answer.width > 0) {
    $('data-width').value = answer.width;
    $('data-height').value = answer.height;
  }
  showingPasted = true;
  pastedLine = answer.showing;
  await drawThumbnails();
}

async function update(extra) {
  performance.mark('bitloom-change');
  show(await ask('update', { request: records(extra) }));
  convert();
}

async function loadPicture(blob, name) {
  performance.mark('bitloom-load');
  setStatus('Reading ' + name + ' ...', false);
  const bytes = await blob.arrayBuffer();
  const answer = await ask('load', { bytes }, [bytes]);
  // Which way the browser's pixels were read (the tests look).
  document.body.dataset.pixels = answer.route || 'ours';
  if (answer.error) {
    setStatus(name + ': ' + answer.error, true);
    return;
  }
  pictureName = name;
  $('picture-name').textContent = name + ' (' + answer.width + ' x ' + answer.height + ' read)';
  // As a paste in the window: the size fields take the picture's size.
  state.main.width = String(answer.width);
  state.main.height = String(answer.height);
  update({ event: 'main', field: 'width' });
}

// A file name the command line can take as it is: plain characters only.
function plainName(name, type) {
  const cleaned = (name || '').replace(/[^A-Za-z0-9._-]/g, '_').replace(/^[-.]+/, '');
  if (cleaned) return cleaned;
  return 'pasted.' + ((type || 'image/png').split('/')[1] || 'png');
}

function pictureFrom(items) {
  for (const item of items) {
    if (item.kind === 'file' && item.type.startsWith('image/')) return item.getAsFile();
  }
  return null;
}

async function init() {
  tables = await ask('tables');
  fill($('invert'), tables.lists.invert);
  fill($('padding'), tables.lists.padding);
  fill($('byteOrder'), tables.lists.byteOrder);
  fill($('rle'), tables.lists.rle);
  fill($('radix'), tables.lists.radix);
  for (const entry of tables.lists.rowPrefix) {
    const option = document.createElement('option');
    option.value = entry;
    $('rowPrefixes').appendChild(option);
  }
  const target = $('target');
  let group = null;
  tables.targets.forEach((t, index) => {
    if (!group || group.label !== t.group) {
      group = document.createElement('optgroup');
      group.label = t.group;
      target.appendChild(group);
    }
    const option = document.createElement('option');
    option.value = String(index);
    option.textContent = t.name;
    group.appendChild(option);
  });
  show(tables.state);

  for (const name of mainLists) {
    $(name).addEventListener('change', () => {
      const oldNotation = state.main.notation;
      state.main[name] = $(name).value;
      update({ event: 'main', field: name, oldNotation });
    });
  }
  $('notation').addEventListener('change', () => {
    state.main.notation = $('notation').value;
    update({ event: 'main', field: 'notation' });
  });
  // Entry fields: the whole text selected on focus; applied on Enter and when left.
  for (const name of entryFields) {
    const field = $(name);
    const apply = () => {
      state.main[name] = field.value;
      update({ event: 'main', field: name });
    };
    field.addEventListener('focus', () => field.select());
    field.addEventListener('keydown', (e) => { if (e.key === 'Enter') { e.preventDefault(); apply(); } });
    field.addEventListener('blur', apply);
    if (name === 'rowPrefix') field.addEventListener('change', apply);
  }
  $('target').addEventListener('change', () => update({ event: 'target', index: $('target').value }));
  $('customise').addEventListener('click', () => { if (!state.custom) update({ event: 'custom' }); });

  $('open').addEventListener('change', () => {
    const file = $('open').files[0];
    if (file) loadPicture(file, plainName(file.name, file.type));
  });
  document.addEventListener('paste', (event) => {
    const file = pictureFrom(event.clipboardData ? event.clipboardData.items : []);
    if (!file) return;
    event.preventDefault();
    loadPicture(file, plainName('', file.type));
  });
  $('paste').addEventListener('click', async () => {
    try {
      for (const item of await navigator.clipboard.read()) {
        const type = item.types.find((t) => t.startsWith('image/'));
        if (type) return loadPicture(await item.getType(type), plainName('', type));
      }
      setStatus('Clipboard does not contain a bitmap.', true);
    } catch (e) {
      setStatus('The browser did not let the page read the clipboard: press Ctrl+V instead.', true);
    }
  });
  const drop = document.body;
  drop.addEventListener('dragover', (e) => { e.preventDefault(); $('drop').classList.add('over'); });
  drop.addEventListener('dragleave', () => $('drop').classList.remove('over'));
  drop.addEventListener('drop', (e) => {
    e.preventDefault();
    $('drop').classList.remove('over');
    const file = e.dataTransfer.files[0];
    if (file) loadPicture(file, plainName(file.name, file.type));
  });
  $('copy').addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText(listing);
      setStatus('Copied the listing to the clipboard.', false);
    } catch (e) {
      getSelection().selectAllChildren($('listing'));
      setStatus('The browser did not let the page copy: the listing is selected, press Ctrl+C.', true);
    }
  });
  $('download').addEventListener('click', () => {
    const format = state.choice.format || 'listing';
    const extension = format === 'c' ? '.h' : format === 'xbm' ? '.xbm' : '.asm';
    const base = (pictureName || 'sprite').replace(/\.[^.]*$/, '');
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([listing], { type: 'text/plain' }));
    link.download = base + extension;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  });
  $('paste-data').addEventListener('click', async () => {
    let text;
    try {
      text = await navigator.clipboard.readText();
    } catch (e) {
      setStatus('The browser did not let the page read the clipboard: paste the data into the box instead.', true);
      $('pasted').focus();
      return;
    }
    $('pasted').value = text;
    pasteData(text);
  });
  // Pasted or typed into the box: read once the paste has landed, or on Ctrl+Enter.
  $('pasted').addEventListener('paste', () => setTimeout(() => pasteData($('pasted').value), 0));
  $('pasted').addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && e.ctrlKey) { e.preventDefault(); pasteData($('pasted').value); }
  });
  for (const name of ['data-width', 'data-height']) {
    $(name).addEventListener('change', () => {
      const value = Math.min(999, Math.max(1, parseInt($(name).value, 10) || 8));
      $(name).value = value;
      if (showingPasted) drawThumbnails();
    });
  }
  $('show-current').addEventListener('click', () => { showingPasted = false; drawThumbnails(); });
  await drawThumbnails();
  document.body.dataset.ready = 'true';
  setStatus('Open, drop or paste a picture.', false);
}
init();
