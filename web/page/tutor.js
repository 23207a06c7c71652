// The page: draws the 80x25 cells the server sends on a canvas with the PC's
// 8x16 glyphs and sixteen colours, as large as the window holds it, blinks
// text and the underline cursor at the PC's rates, and sends the keys typed,
// in whatever keyboard layout, or by their places as the Russian layout has
// them where the switch says so.
'use strict';

(() => {
  const COLUMNS = 80, ROWS = 25, CELL_WIDTH = 8, CELL_HEIGHT = 16;
  const WIDTH = COLUMNS * CELL_WIDTH, HEIGHT = ROWS * CELL_HEIGHT;
  // The VGA's sixteen text colours, PC order (blue is 1, brown is 6).
  const PALETTE = [
    0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
  ];
  // At 70 frames a second the cursor changes every 8 frames, blinking text every 16.
  const FRAME_MS = 1000 / 70.086;
  const CURSOR_PHASE_MS = 8 * FRAME_MS;
  const TEXT_PHASE_MS = 16 * FRAME_MS;
  const CURSOR_FIRST_LINE = 13, CURSOR_LAST_LINE = 14;  // the PC's underline
  const CURSOR_SHOWN = 1, BELL_RANG = 2;
  // Private-use code points for the keys that have no character; the server
  // turns them into the terminal's escape sequences.
  const SPECIAL_KEYS = [
    'ArrowUp', 'ArrowDown', 'ArrowRight', 'ArrowLeft', 'Home', 'End', 'PageUp', 'PageDown',
    'Insert', 'Delete', 'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'F11', 'F12',
  ];
  const CONTROL_KEYS = { Enter: '\r', Tab: '\t', Escape: '\x1b', Backspace: '\x7f' };
  // The standard Russian layout by the places of the keys (KeyboardEvent.code):
  // the character without and with Shift. Caps Lock turns the letters only.
  const RUSSIAN_LETTERS = {
    Backquote: 'ёЁ', KeyQ: 'йЙ', KeyW: 'цЦ', KeyE: 'уУ', KeyR: 'кК', KeyT: 'еЕ', KeyY: 'нН', KeyU: 'гГ',
    KeyI: 'шШ', KeyO: 'щЩ', KeyP: 'зЗ', BracketLeft: 'хХ', BracketRight: 'ъЪ', KeyA: 'фФ', KeyS: 'ыЫ',
    KeyD: 'вВ', KeyF: 'аА', KeyG: 'пП', KeyH: 'рР', KeyJ: 'оО', KeyK: 'лЛ', KeyL: 'дД', Semicolon: 'жЖ',
    Quote: 'эЭ', KeyZ: 'яЯ', KeyX: 'чЧ', KeyC: 'сС', KeyV: 'мМ', KeyB: 'иИ', KeyN: 'тТ', KeyM: 'ьЬ',
    Comma: 'бБ', Period: 'юЮ',
  };
  const RUSSIAN_OTHERS = {
    Digit1: '1!', Digit2: '2"', Digit3: '3№', Digit4: '4;', Digit5: '5%', Digit6: '6:', Digit7: '7?',
    Digit8: '8*', Digit9: '9(', Digit0: '0)', Minus: '-_', Equal: '=+', Backslash: '\\/', Slash: '.,',
  };
  const RUSSIAN_KEYS_STORED = 'typing-tutor.russian-keys';
  const STATUS_GAP = 2;  // pixels kept free below the line under the screen

  const canvas = document.getElementById('screen');
  const status = document.getElementById('status');
  const sessionStatus = document.getElementById('session');
  const layoutStatus = document.getElementById('layout');
  const bar = document.getElementById('bar');
  const russianSwitch = document.getElementById('russian-keys');
  const context = canvas.getContext('2d');
  const frame = document.createElement('canvas');
  frame.width = WIDTH;
  frame.height = HEIGHT;
  const frameContext = frame.getContext('2d');
  const image = frameContext.createImageData(WIDTH, HEIGHT);
  const pixels = new Uint32Array(image.data.buffer);
  // Little-endian RGBA words of the palette, as ImageData holds them.
  const WORDS = PALETTE.map((rgb) => (0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | (rgb >> 16)) >>> 0);

  let font = null;                                  // 256 glyphs x 16 rows
  const glyphs = new Uint8Array(COLUMNS * ROWS).fill(32);
  const attributes = new Uint8Array(COLUMNS * ROWS).fill(7);
  const cursor = { row: 0, column: 0, shown: true };
  let cursorOn = true, textOn = true;
  let socket = null, ended = false, pending = '';
  let bells = 0, audio = null;

  function drawCell(index) {
    if (!font) return;
    const glyph = glyphs[index], attribute = attributes[index];
    const background = WORDS[(attribute >> 4) & 7];
    const blinkedOff = (attribute & 0x80) !== 0 && !textOn;
    const foreground = blinkedOff ? background : WORDS[attribute & 15];
    const row = Math.floor(index / COLUMNS), column = index % COLUMNS;
    const withCursor = cursor.shown && cursorOn && cursor.row === row && cursor.column === column;
    let at = row * CELL_HEIGHT * WIDTH + column * CELL_WIDTH;
    for (let line = 0; line < CELL_HEIGHT; line++, at += WIDTH) {
      const bits = withCursor && line >= CURSOR_FIRST_LINE && line <= CURSOR_LAST_LINE ? 0xff : font[glyph * CELL_HEIGHT + line];
      const lineForeground = withCursor && line >= CURSOR_FIRST_LINE && line <= CURSOR_LAST_LINE ? WORDS[attribute & 15] : foreground;
      for (let x = 0; x < CELL_WIDTH; x++) {
        pixels[at + x] = bits & (0x80 >> x) ? lineForeground : background;
      }
    }
  }

  let scale = 1;  // canvas pixels per pixel of the PC's screen
  function present() {
    frameContext.putImageData(image, 0, 0);
    context.imageSmoothingEnabled = false;
    context.drawImage(frame, 0, 0, canvas.width, canvas.height);
  }

  // The largest size the window holds with the line under it, by any factor
  // (never below the PC's own 640x400). The canvas has a pixel for every
  // pixel of the display, so each shows one pixel of the PC's screen, whole:
  // edges stay sharp, no colour is blended. The line wraps at the screen's
  // width, and a taller line leaves the screen less room: a few rounds settle it.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const available = Math.min(document.documentElement.clientWidth, window.innerWidth);
    let width = available, factor = 1;
    for (let round = 0; round < 4; round++) {
      bar.style.width = width + 'px';
      const room = Math.min(available / WIDTH, (window.innerHeight - bar.offsetHeight - STATUS_GAP) / HEIGHT);
      factor = Math.max(1, room) * ratio;  // canvas pixels per PC pixel
      const next = Math.floor(WIDTH * factor) / ratio;
      if (next === width) break;
      width = next;
    }
    // Each side rounded down on its own, so that both fit.
    canvas.width = Math.floor(WIDTH * factor);
    canvas.height = Math.floor(HEIGHT * factor);
    bar.style.width = canvas.width / ratio + 'px';
    canvas.style.width = canvas.width / ratio + 'px';
    canvas.style.height = canvas.height / ratio + 'px';
    scale = canvas.width / WIDTH;
    present();
  }

  function drawAll() {
    for (let i = 0; i < COLUMNS * ROWS; i++) drawCell(i);
    present();
  }

  function cursorIndex() {
    return cursor.row * COLUMNS + cursor.column;
  }

  function beep() {
    bells++;
    try {
      audio = audio || new AudioContext();
      const tone = audio.createOscillator(), gain = audio.createGain();
      tone.frequency.value = 750;
      gain.gain.value = 0.1;
      tone.connect(gain).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.12);
    } catch (error) {
      // No sound to be had: the screen's own signs of the wrong key remain.
    }
  }

  // flags, cursor row, cursor column, then runs: row, column, count, count x (glyph, attribute).
  function applyUpdate(bytes) {
    if (bytes.length < 3) return;
    const oldCursor = cursorIndex();
    cursor.shown = (bytes[0] & CURSOR_SHOWN) !== 0;
    cursor.row = Math.min(bytes[1], ROWS - 1);
    cursor.column = Math.min(bytes[2], COLUMNS - 1);
    let at = 3;
    while (at + 3 <= bytes.length) {
      const row = bytes[at], column = bytes[at + 1], count = bytes[at + 2];
      at += 3;
      if (row >= ROWS || column + count > COLUMNS || at + 2 * count > bytes.length) break;
      for (let i = 0; i < count; i++, at += 2) {
        const index = row * COLUMNS + column + i;
        glyphs[index] = bytes[at];
        attributes[index] = bytes[at + 1];
        drawCell(index);
      }
    }
    drawCell(oldCursor);
    cursorOn = true;  // a moved cursor shows at once, as the PC's does when written
    drawCell(cursorIndex());
    present();
    if (bytes[0] & BELL_RANG) beep();
  }

  function showStatus(text, isEnded) {
    sessionStatus.textContent = text;
    status.className = isEnded ? 'ended' : '';
    fit();  // the line may now take more or fewer rows
  }

  // Physical keys as the Russian layout: the switch, kept in the browser.
  let russianKeys = false;
  function showLayout() {
    layoutStatus.textContent = russianKeys
      ? 'Клавиши: по местам русской раскладки.'
      : 'Клавиши: по раскладке системы.';
  }
  function setRussianKeys(on, keep) {
    russianKeys = on;
    russianSwitch.checked = on;
    if (keep) {
      try { localStorage.setItem(RUSSIAN_KEYS_STORED, on ? '1' : '0'); } catch (error) { /* not kept, still on */ }
    }
    showLayout();
    fit();
  }
  function storedRussianKeys() {
    try { return localStorage.getItem(RUSSIAN_KEYS_STORED) === '1'; } catch (error) { return false; }
  }

  // The character the standard Russian layout has on the key of the event.
  function russianText(event) {
    const letter = RUSSIAN_LETTERS[event.code];
    if (letter) {
      const capsLock = Boolean(event.getModifierState && event.getModifierState('CapsLock'));
      return letter[event.shiftKey !== capsLock ? 1 : 0];
    }
    const other = RUSSIAN_OTHERS[event.code];
    return other ? other[event.shiftKey ? 1 : 0] : null;
  }

  function endSession(message) {
    if (ended) return;
    ended = true;
    pending = '';
    showStatus(message + ' Нажмите Enter или щёлкните по экрану, чтобы начать новый сеанс.', true);
  }

  function connect() {
    ended = false;
    glyphs.fill(32);
    attributes.fill(7);
    cursor.row = 0; cursor.column = 0; cursor.shown = true;
    drawAll();
    showStatus('Соединение…', false);
    const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
    const ws = new WebSocket(scheme + '//' + location.host + '/session');
    ws.binaryType = 'arraybuffer';
    socket = ws;
    ws.onopen = () => {
      if (socket !== ws) return;
      showStatus('Соединено: сеанс идёт.', false);
      if (pending) { ws.send(pending); pending = ''; }
    };
    ws.onmessage = (event) => {
      if (socket !== ws) return;
      if (typeof event.data === 'string') {
        let news = null;
        try { news = JSON.parse(event.data); } catch (error) { return; }
        if (news && news.state !== 'connected') endSession(String(news.message || 'Сеанс завершён.'));
        return;
      }
      applyUpdate(new Uint8Array(event.data));
    };
    ws.onclose = () => {
      if (socket !== ws) return;
      endSession('Соединение с сервером прервано.');
    };
  }

  function send(text) {
    if (ended) return;
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(text);
    else pending += text;  // typed before the connection was up: sent once it is
  }

  function keyText(event) {
    if (event.ctrlKey && !event.altKey && !event.metaKey && (event.code === 'KeyC' || event.key === 'c' || event.key === 'C')) return '\x03';
    if (event.ctrlKey || event.altKey || event.metaKey) return null;  // the browser's own shortcuts
    const special = SPECIAL_KEYS.indexOf(event.key);
    if (special >= 0) return String.fromCharCode(0xe000 + special);
    if (event.key in CONTROL_KEYS) return CONTROL_KEYS[event.key];
    if (russianKeys) {
      const russian = russianText(event);  // whatever the layout in use makes of the key, dead keys too
      if (russian) return russian;
    }
    if ([...event.key].length === 1) return event.key;  // a character, in the layout in use
    return null;
  }

  window.addEventListener('keydown', (event) => {
    if (event.isComposing) return;
    if (ended) {
      if (event.key === 'Enter') { event.preventDefault(); connect(); }
      return;
    }
    const text = keyText(event);
    if (text === null) return;
    event.preventDefault();
    send(text);
  }, true);
  canvas.addEventListener('mousedown', () => { canvas.focus(); if (ended) connect(); });
  window.addEventListener('resize', fit);
  russianSwitch.addEventListener('change', () => {
    setRussianKeys(russianSwitch.checked, true);
    canvas.focus();  // the keys go on to the session
  });
  // Another tab of this page changed the switch.
  window.addEventListener('storage', (event) => {
    if (event.key === RUSSIAN_KEYS_STORED) setRussianKeys(storedRussianKeys(), false);
  });

  setInterval(() => {
    cursorOn = !cursorOn;
    drawCell(cursorIndex());
    present();
  }, CURSOR_PHASE_MS);
  setInterval(() => {
    textOn = !textOn;
    for (let i = 0; i < COLUMNS * ROWS; i++) if (attributes[i] & 0x80) drawCell(i);
    present();
  }, TEXT_PHASE_MS);

  // For the page's tests: what the page holds and how it draws it.
  window.tutorPage = {
    cells: () => ({ glyphs: Array.from(glyphs), attributes: Array.from(attributes) }),
    cursor: () => ({ ...cursor }),
    scale: () => scale,
    bells: () => bells,
    ended: () => ended,
    status: () => status.textContent,
    russianKeys: () => russianKeys,
    fontLoaded: () => font !== null,
  };

  setRussianKeys(storedRussianKeys(), false);
  window.focus();
  canvas.focus();
  fetch('/font.bin').then((response) => response.arrayBuffer()).then((bytes) => {
    font = new Uint8Array(bytes);
    drawAll();
  });
  connect();
})();
