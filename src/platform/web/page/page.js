// The page around the game: checks the browser can run it, downloads it with a progress bar, lays out
// the canvas, tells the game when the page is hidden or upright, and keeps the phone's own gestures
// (scroll, zoom, long-press menus) away from it. Everything a player reads here is in TEXTS.
'use strict';

(() => {
  // A 3x phone would draw 2.25 times the pixels of 2x for a sharpness nobody sees at arm's length;
  // capping keeps each frame cheap enough for the phone to hold its frame rate.
  const MAX_PIXEL_RATIO = 2;
  // The game's shapes: wider than 21:9 or narrower than 4:3 gets black bars.
  const MIN_ASPECT = 4 / 3;
  const MAX_ASPECT = 21 / 9;
  // A storage that takes longer than this to open is treated as missing, so the game never waits on it.
  const STORAGE_PROBE_MS = 1000;
  const DATA_FILE = 'pimoly.data';
  const WASM_FILE = 'pimoly.wasm';
  const SCRIPT_FILE = 'pimoly.js';
  const DECODED_LENGTH = 'x-decoded-length';

  const TEXTS = {
    EN: {
      loading: 'Loading…',
      noWasm: 'This browser cannot run the game: it has no WebAssembly.',
      noWebGL: 'This browser cannot run the game: WebGL is off or missing.',
      loadFailed: 'Could not load the game. Check your connection and reload.',
      stopped: 'The game stopped unexpectedly. Reload to play again.',
      ended: 'The game has ended. Thanks for playing!',
      retry: 'Retry',
      playAgain: 'Play again',
      noStorage: 'Your progress will not be kept in this browser.',
      ok: 'OK',
      turn: 'Turn your phone',
    },
    KO: {
      loading: '불러오는 중…',
      noWasm: '이 브라우저에서는 게임을 실행할 수 없습니다: WebAssembly를 지원하지 않습니다.',
      noWebGL: '이 브라우저에서는 게임을 실행할 수 없습니다: WebGL이 꺼져 있거나 지원되지 않습니다.',
      loadFailed: '게임을 불러오지 못했습니다. 연결을 확인하고 다시 불러오세요.',
      stopped: '게임이 예기치 않게 멈췄습니다. 다시 불러와 주세요.',
      ended: '게임이 끝났습니다. 플레이해 주셔서 감사합니다!',
      retry: '다시 시도',
      playAgain: '다시 하기',
      noStorage: '이 브라우저에서는 진행 상황이 저장되지 않습니다.',
      ok: '확인',
      turn: '휴대폰을 가로로 돌려 주세요',
    },
    JA: {
      loading: '読み込み中…',
      noWasm: 'このブラウザではゲームを実行できません：WebAssemblyに対応していません。',
      noWebGL: 'このブラウザではゲームを実行できません：WebGLがオフか、対応していません。',
      loadFailed: 'ゲームを読み込めませんでした。接続を確認して、再読み込みしてください。',
      stopped: 'ゲームが予期せず停止しました。再読み込みしてください。',
      ended: 'ゲームを終了しました。遊んでくれてありがとう！',
      retry: '再試行',
      playAgain: 'もう一度遊ぶ',
      noStorage: 'このブラウザでは進行状況が保存されません。',
      ok: 'OK',
      turn: 'スマホを横向きにしてください',
    },
    CHT: {
      loading: '載入中…',
      noWasm: '此瀏覽器無法執行遊戲：不支援 WebAssembly。',
      noWebGL: '此瀏覽器無法執行遊戲：WebGL 已關閉或不支援。',
      loadFailed: '無法載入遊戲，請確認網路連線後重新載入。',
      stopped: '遊戲意外停止，請重新載入。',
      ended: '遊戲已結束，感謝遊玩！',
      retry: '重試',
      playAgain: '再玩一次',
      noStorage: '此瀏覽器不會保留你的遊戲進度。',
      ok: '確定',
      turn: '請將手機轉為橫向',
    },
    CHS: {
      loading: '加载中…',
      noWasm: '此浏览器无法运行游戏：不支持 WebAssembly。',
      noWebGL: '此浏览器无法运行游戏：WebGL 已关闭或不受支持。',
      loadFailed: '无法加载游戏，请检查网络连接后重新加载。',
      stopped: '游戏意外停止，请重新加载。',
      ended: '游戏已结束，感谢游玩！',
      retry: '重试',
      playAgain: '再玩一次',
      noStorage: '此浏览器不会保存你的游戏进度。',
      ok: '确定',
      turn: '请将手机横过来',
    },
  };
  const HTML_LANG = { EN: 'en', KO: 'ko', JA: 'ja', CHT: 'zh-Hant', CHS: 'zh-Hans' };

  // The game's language names for a browser language tag; null for one the game does not speak.
  function languageOf(tag) {
    const t = String(tag || '').toLowerCase();
    if (t.startsWith('ko')) return 'KO';
    if (t.startsWith('ja')) return 'JA';
    if (t.startsWith('zh')) {
      return /^zh-(tw|hk|mo)\b|^zh-hant\b/.test(t) ? 'CHT' : 'CHS';
    }
    if (t.startsWith('en')) return 'EN';
    return null;
  }

  const query = new URLSearchParams(location.search);
  // "?lang=KO" and "?seed=N" reach the game as its options, so a link can pin a language or a run.
  const forcedLanguage = (query.get('lang') || '').toUpperCase();
  const language = TEXTS[forcedLanguage]
    ? forcedLanguage
    : [...(navigator.languages || []), navigator.language].map(languageOf).find(Boolean) || 'EN';
  const text = (key) => TEXTS[language][key] || TEXTS.EN[key];

  function gameArguments() {
    const args = [];
    if (TEXTS[forcedLanguage]) args.push('--lang', forcedLanguage);
    const seed = query.get('seed');
    if (seed && /^\d{1,9}$/.test(seed)) args.push('--seed', seed);
    return args;
  }

  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  const loading = $('loading');
  const loadingBar = $('loading-bar');
  const loadingFill = $('loading-fill');
  const message = $('message');
  const messageText = $('message-text');
  const retryButton = $('message-retry');
  const notice = $('notice');
  const turn = $('turn');
  const safeArea = $('safe-area');

  document.documentElement.lang = HTML_LANG[language];
  for (const element of document.querySelectorAll('[data-text]')) element.textContent = text(element.dataset.text);

  let instance = null;
  let failed = false;
  let retry = null;

  // The automation hooks: tests and anyone debugging drive the real game through them.
  let resolveReady;
  let rejectReady;
  const ready = new Promise((resolve, reject) => {
    resolveReady = resolve;
    rejectReady = reject;
  });
  ready.catch(() => {}); // a failure is shown on the page; nobody has to await this
  function command(line) {
    if (!instance) throw new Error('the game is not running');
    return JSON.parse(instance.ccall('pimoly_command', 'string', ['string'], [String(line)]));
  }
  window.pimoly = {
    ready,
    language,
    command,
    dumpState() {
      const answer = command('dump');
      if (!answer.ok) throw new Error(answer.error || 'dump failed');
      const line = answer.lines.find((l) => l.startsWith('{'));
      if (line === undefined) throw new Error('dump printed no state');
      return JSON.parse(line);
    },
    // What the page shows instead of the game, if anything: "noWasm", "noWebGL", "loadFailed", "stopped",
    // "ended".
    failure: null,
    storage: null,
  };

  // ---- Messages -------------------------------------------------------------------------------------

  function showMessage(key, onRetry, buttonKey = 'retry') {
    failed = true;
    window.pimoly.failure = key;
    loading.hidden = true;
    turn.hidden = true;
    notice.hidden = true;
    messageText.textContent = text(key);
    retry = onRetry || null;
    retryButton.textContent = text(buttonKey);
    retryButton.hidden = !onRetry;
    message.hidden = false;
  }
  retryButton.addEventListener('click', () => {
    const again = retry;
    if (!again) return;
    failed = false;
    window.pimoly.failure = null;
    message.hidden = true;
    loading.hidden = false;
    again();
  });
  $('notice-close').addEventListener('click', () => {
    notice.hidden = true;
  });

  // ---- The phone's hand -----------------------------------------------------------------------------

  // Scrolling, bouncing, pinching and double-tap zoom all start from a touch's default action. The
  // page's own buttons keep theirs, or a touch could never press them.
  const onOwnButton = (event) => event.target instanceof Element && event.target.closest('button') !== null;
  const noDefault = (event) => {
    if (!onOwnButton(event) && event.cancelable) event.preventDefault();
  };
  document.addEventListener('touchstart', noDefault, { passive: false });
  document.addEventListener('touchmove', (event) => event.cancelable && event.preventDefault(), { passive: false });
  document.addEventListener('contextmenu', (event) => event.preventDefault());
  document.addEventListener('selectstart', (event) => event.preventDefault());
  document.addEventListener('dragstart', (event) => event.preventDefault());
  for (const name of ['gesturestart', 'gesturechange', 'gestureend']) {
    document.addEventListener(name, (event) => event.preventDefault(), { passive: false });
  }

  // Full screen and the landscape lock are asked for once, on the first touch, where the browser lets a
  // page have them; a refusal is final (asking again on every touch would only flash the screen).
  let askedFullscreen = false;
  function askFullscreen() {
    if (askedFullscreen) return;
    askedFullscreen = true;
    const root = document.documentElement;
    const request = root.requestFullscreen || root.webkitRequestFullscreen;
    const lockLandscape = () => {
      const orientation = screen.orientation;
      if (orientation && typeof orientation.lock === 'function') {
        orientation.lock('landscape').catch(() => {});
      }
    };
    if (!request || document.fullscreenElement || document.webkitFullscreenElement) {
      lockLandscape();
      return;
    }
    try {
      const result = request.call(root, { navigationUI: 'hide' });
      if (result && typeof result.then === 'function') result.then(lockLandscape, () => {});
    } catch {
      // Not allowed here: the game plays in the page as it is.
    }
  }

  // Browsers keep sound off until the player has touched the page; every gesture gives the game
  // another chance to start it (resuming a running audio context does nothing). Full screen waits for
  // the end of the touch: only that counts as the player's activation (a pointerdown from a finger
  // does not, and the request would be refused).
  let gestureSeen = false;
  function onGesture(event) {
    gestureSeen = true;
    if ((event.type === 'touchend' || event.type === 'pointerup') && !onOwnButton(event)) askFullscreen();
    resumeAudio();
  }
  function resumeAudio() {
    if (!instance || !gestureSeen || typeof instance.pimolyResumeAudio !== 'function') return;
    try {
      instance.pimolyResumeAudio();
    } catch (error) {
      console.warn('audio resume failed:', error);
    }
  }
  for (const name of ['pointerdown', 'pointerup', 'touchend', 'keydown']) {
    window.addEventListener(name, onGesture, { capture: true, passive: true });
  }

  // ---- Layout and the page's state ------------------------------------------------------------------

  const isLandscape = () => window.innerWidth >= window.innerHeight;
  let pageShown = true;
  const isVisible = () => pageShown && document.visibilityState !== 'hidden';

  let lastBox = '';
  let lastState = '';
  function layout() {
    const area = safeArea.getBoundingClientRect();
    const availableWidth = Math.max(1, Math.floor(area.width || window.innerWidth));
    const availableHeight = Math.max(1, Math.floor(area.height || window.innerHeight));
    let width = availableWidth;
    let height = availableHeight;
    if (width / height > MAX_ASPECT) width = Math.floor(height * MAX_ASPECT);
    else if (width / height < MIN_ASPECT) height = Math.floor(width / MIN_ASPECT);
    const left = Math.round(area.left + (availableWidth - width) / 2);
    const top = Math.round(area.top + (availableHeight - height) / 2);
    const ratio = Math.min(window.devicePixelRatio || 1, MAX_PIXEL_RATIO);

    const landscape = isLandscape();
    turn.hidden = landscape || failed;

    const box = `${width}x${height}@${ratio}`;
    if (instance && box !== lastBox) {
      lastBox = box;
      instance._pimoly_viewport(width, height, ratio);
    }
    // After the game's call: whatever it did to the canvas's style, the page has the last word.
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
    canvas.style.left = `${left}px`;
    canvas.style.top = `${top}px`;
    reportState();
  }
  // A page turned upright pauses the game only once it stays upright this long: on the way into full
  // screen a browser may lay the page out upright for a moment, and pausing then would drop the touch
  // that asked for it.
  const UPRIGHT_SETTLE_MS = 300;
  let uprightTimer = 0;
  function reportState() {
    const visible = isVisible() ? 1 : 0;
    const landscape = isLandscape() ? 1 : 0;
    clearTimeout(uprightTimer);
    if (visible && !landscape && lastState.endsWith('1')) {
      uprightTimer = setTimeout(() => {
        if (!isLandscape()) send(visible, 0);
      }, UPRIGHT_SETTLE_MS);
      return;
    }
    send(visible, landscape);
  }
  function send(visible, landscape) {
    const state = `${visible}${landscape}`;
    if (!instance || state === lastState) return;
    lastState = state;
    instance._pimoly_page_state(visible, landscape);
  }

  let layoutQueued = false;
  function queueLayout() {
    if (layoutQueued) return;
    layoutQueued = true;
    requestAnimationFrame(() => {
      layoutQueued = false;
      layout();
    });
  }
  // A hidden page gets no animation frames: state changes go to the game at once.
  const stateChanged = () => {
    reportState();
    queueLayout();
  };
  window.addEventListener('resize', queueLayout);
  window.addEventListener('orientationchange', () => {
    queueLayout();
    // Some phones report the new size only a moment after the event.
    setTimeout(queueLayout, 300);
  });
  if (window.visualViewport) window.visualViewport.addEventListener('resize', queueLayout);
  document.addEventListener('fullscreenchange', queueLayout);
  document.addEventListener('webkitfullscreenchange', queueLayout);
  document.addEventListener('visibilitychange', stateChanged);
  window.addEventListener('pagehide', () => {
    pageShown = false;
    reportState();
  });
  window.addEventListener('pageshow', () => {
    pageShown = true;
    stateChanged();
  });
  layout();

  // ---- What the browser can do ----------------------------------------------------------------------

  function hasWebGL() {
    try {
      const probe = document.createElement('canvas');
      const gl = probe.getContext('webgl2') || probe.getContext('webgl');
      if (!gl) return false;
      // Browsers allow only a few live contexts; this one has done its job.
      const lose = gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      return true;
    } catch {
      return false;
    }
  }

  // IndexedDB can exist and still refuse to open (private modes, disabled storage, a broken profile).
  function probeStorage() {
    return new Promise((resolve) => {
      let settled = false;
      const finish = (ok) => {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        resolve(ok);
      };
      const timer = setTimeout(() => finish(false), STORAGE_PROBE_MS);
      try {
        if (!('indexedDB' in window) || !window.indexedDB) {
          finish(false);
          return;
        }
        const request = window.indexedDB.open('pimoly-probe');
        request.onsuccess = () => {
          try {
            request.result.close();
          } catch {
            // closing a probe cannot matter
          }
          finish(true);
        };
        request.onerror = () => finish(false);
        request.onblocked = () => finish(false);
      } catch {
        finish(false);
      }
    });
  }

  // ---- Downloads ------------------------------------------------------------------------------------

  const progress = new Map(); // file -> { loaded, total }
  function showProgress() {
    let loaded = 0;
    let total = 0;
    let known = true;
    for (const entry of progress.values()) {
      loaded += entry.loaded;
      total += entry.total;
      if (!entry.total) known = false;
    }
    loadingBar.classList.toggle('unknown', !known);
    if (!known) {
      loadingBar.removeAttribute('aria-valuenow');
      return;
    }
    const percent = total ? Math.min(100, Math.floor((loaded * 100) / total)) : 0;
    loadingFill.style.width = `${percent}%`;
    loadingBar.setAttribute('aria-valuenow', String(percent));
  }

  // The whole file, read chunk by chunk so the bar moves.
  async function download(file) {
    // Revalidated every time: a new build's code must never meet an old build's data.
    const response = await fetch(file, { cache: 'no-cache' });
    if (!response.ok) throw new Error(`${file}: HTTP ${response.status}`);
    // A compressed answer's Content-Length is not the length of what the stream gives; the server may say
    // the file's own size beside it. Without either, the bar only shows that something is happening.
    const encoding = response.headers.get('content-encoding');
    const compressed = Boolean(encoding) && encoding !== 'identity';
    const total = Number(response.headers.get(compressed ? DECODED_LENGTH : 'content-length')) || 0;
    progress.set(file, { loaded: 0, total });
    showProgress();
    if (!response.body || typeof response.body.getReader !== 'function') {
      const whole = await response.arrayBuffer();
      progress.set(file, { loaded: whole.byteLength, total: whole.byteLength });
      showProgress();
      return whole;
    }
    const reader = response.body.getReader();
    const chunks = [];
    let loaded = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      loaded += value.byteLength;
      progress.set(file, { loaded, total });
      showProgress();
    }
    if (total && loaded !== total) throw new Error(`${file}: ${loaded} of ${total} bytes`);
    const whole = new Uint8Array(loaded);
    let at = 0;
    for (const chunk of chunks) {
      whole.set(chunk, at);
      at += chunk.byteLength;
    }
    return whole.buffer;
  }

  function loadScript(file) {
    if (typeof window.createPimoly === 'function') return Promise.resolve();
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = file;
      script.onload = () =>
        typeof window.createPimoly === 'function' ? resolve() : reject(new Error(`${file} defines no game`));
      script.onerror = () => {
        script.remove();
        reject(new Error(`${file} did not load`));
      };
      document.head.appendChild(script);
    });
  }

  // ---- Sharing --------------------------------------------------------------------------------------

  // The game's share button: the picture when the browser can share files, else the text and link.
  // false at once where the browser has no sharing; a promise of false when the player cancels.
  function share({ text: shareText, url, image } = {}) {
    if (typeof navigator.share !== 'function') return false;
    const data = {};
    if (shareText) data.text = String(shareText);
    if (url) data.url = String(url);
    let files = null;
    if (image && image.byteLength && typeof navigator.canShare === 'function' && typeof File === 'function') {
      const file = new File([image], 'pimoly.png', { type: 'image/png' });
      if (navigator.canShare({ files: [file] })) files = [file];
    }
    if (!files && !data.text && !data.url) return false;
    const textOnly = () => (data.text || data.url ? navigator.share(data).then(() => true) : false);
    if (!files) return textOnly().catch(() => false);
    // Some browsers accept files in canShare and still refuse them; the text is better than nothing.
    return navigator
      .share({ ...data, files })
      .then(() => true)
      .catch((error) => (error && error.name === 'AbortError' ? false : textOnly()))
      .catch(() => false);
  }

  // ---- Start ----------------------------------------------------------------------------------------

  let files = null; // { wasm, data } once both arrived

  async function start() {
    loadingBar.classList.remove('unknown');
    loadingFill.style.width = '0%';
    let storage;
    try {
      const storageProbe = probeStorage();
      const scriptLoad = loadScript(SCRIPT_FILE);
      if (!files) {
        progress.clear();
        const [wasm, data] = await Promise.all([download(WASM_FILE), download(DATA_FILE)]);
        files = { wasm, data };
      }
      await scriptLoad;
      storage = (await storageProbe) ? 'indexeddb' : 'memory';
    } catch (error) {
      console.error('download failed:', error);
      showMessage('loadFailed', start);
      return;
    }
    window.pimoly.storage = storage;
    if (storage === 'memory') notice.hidden = false;
    if ('serviceWorker' in navigator && window.isSecureContext) {
      navigator.serviceWorker.register('sw.js').catch((error) => console.warn('offline play unavailable:', error));
    }
    run(storage);
  }

  function run(storage) {
    const stopped = (why) => {
      if (failed) return;
      console.error('the game stopped:', why);
      showMessage('stopped', () => location.reload());
      rejectReady(new Error(`the game stopped: ${why}`));
    };
    const config = {
      canvas,
      arguments: gameArguments(),
      locateFile: (path) => path,
      wasmBinary: files.wasm,
      pimolyStorage: storage,
      getPreloadedPackage(name) {
        if (!String(name).endsWith(DATA_FILE) || !files.data) return null;
        const data = files.data;
        files.data = null; // the packager copies it into its file system; keep no second copy
        return data;
      },
      pimolyShare: share,
      // The stored progress could not be opened after all: the game plays on in memory.
      pimolyStorageLost(why) {
        console.warn('progress storage lost:', why);
        window.pimoly.storage = 'memory';
        if (!failed) notice.hidden = false;
      },
      // The player quit from the game's own exit question.
      pimolyEnded() {
        showMessage('ended', () => location.reload(), 'playAgain');
      },
      print: (line) => console.log(line),
      // A start-up that cannot go on says "error: …" and returns from main, which a page that keeps its
      // runtime alive never hears of otherwise.
      printErr: (line) => {
        console.warn(line);
        if (String(line).startsWith('error: ')) stopped(String(line).slice(7));
      },
      onAbort: stopped,
      // The runtime ended: after the quit path a thank-you, after a failed start what the game said.
      onExit(code) {
        if (code === 0) showMessage('ended', () => location.reload(), 'playAgain');
        else stopped(`exit status ${code}`);
      },
    };
    // An exception that escapes the game's code (its start or a frame) leaves it dead on the canvas.
    window.addEventListener('error', (event) => {
      if (String(event.filename || '').endsWith(SCRIPT_FILE)) stopped(event.message || 'an uncaught error');
    });
    let created;
    try {
      created = window.createPimoly(config);
    } catch (error) {
      stopped(error);
      return;
    }
    Promise.resolve(created).then(
      (module) => {
        if (failed) return;
        instance = module;
        files.wasm = null;
        lastBox = '';
        lastState = '';
        layout();
        resumeAudio();
        // Shown until the game has drawn its first frame, so nobody sees an empty canvas.
        requestAnimationFrame(() =>
          requestAnimationFrame(() => {
            loading.hidden = true;
          }),
        );
        resolveReady(window.pimoly);
      },
      (error) => stopped(error),
    );
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    showMessage('noWasm');
  } else if (!hasWebGL()) {
    showMessage('noWebGL');
  } else {
    start();
  }
  if (failed) rejectReady(new Error(`the page cannot start the game: ${window.pimoly.failure}`));
})();
