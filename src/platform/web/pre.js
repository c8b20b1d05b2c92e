// The game's side of the page, run before the game starts: the data folder over the browser's storage,
// the sound a gesture may start, and the writes kept after each save.
/* global Module, FS, IDBFS, addRunDependency, removeRunDependency */
(function () {
  'use strict';
  const DATA = '/data';

  // The data folder: IndexedDB when the page found it working, else memory (progress is not kept, and
  // the page says so). The game starts once the stored files are read back.
  Module.preRun = [].concat(Module.preRun || [], function mountDataFolder() {
    FS.mkdir(DATA);
    Module.pimolyDataKept = false;
    if (Module.pimolyStorage !== 'indexeddb') return;
    try {
      FS.mount(IDBFS, {}, DATA);
    } catch (e) {
      if (Module.pimolyStorageLost) Module.pimolyStorageLost(String(e));
      return;
    }
    addRunDependency('pimoly-data');
    FS.syncfs(true, function (error) {
      if (error) {
        if (Module.pimolyStorageLost) Module.pimolyStorageLost(String(error));
      } else {
        Module.pimolyDataKept = true;
        restoreBackup();
      }
      removeRunDependency('pimoly-data');
    });
  });

  // IndexedDB writes back asynchronously, and a page that closes (or reloads) right after a save may be
  // gone before the write lands. So when the page goes away with a write-back under way, the small files
  // (the save, the services' account and progress; not the raster cache or the banners) are copied into
  // localStorage, which writes at once, and put back at the next start. A write-back that completes
  // removes the copy, so it never holds anything older than IndexedDB.
  const BACKUP = 'pimoly-data-backup';
  const BACKUP_SKIP = /^\/data\/(raster-cache|ads)(\/|$)/;
  const BACKUP_MAX_BYTES = 512 * 1024;
  function filesUnder(folder, out) {
    for (const name of FS.readdir(folder)) {
      if (name === '.' || name === '..') continue;
      const path = folder + '/' + name;
      if (BACKUP_SKIP.test(path)) continue;
      const mode = FS.stat(path).mode;
      if (FS.isDir(mode)) filesUnder(path, out);
      else if (FS.isFile(mode)) out.push(path);
    }
    return out;
  }
  function toBase64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }
  function backUp() {
    if (!Module.pimolyDataKept || !writing) return;
    try {
      const files = {};
      let total = 0;
      for (const path of filesUnder(DATA, [])) {
        const bytes = FS.readFile(path);
        total += bytes.length;
        if (total > BACKUP_MAX_BYTES) return;
        files[path] = toBase64(bytes);
      }
      localStorage.setItem(BACKUP, JSON.stringify(files));
    } catch (e) {
      console.warn('pimoly: no copy of the data folder could be kept: ' + e);
    }
  }
  let restored = false;
  function restoreBackup() {
    let files = null;
    try {
      files = JSON.parse(localStorage.getItem(BACKUP) || 'null');
    } catch (e) {
      files = null;
    }
    if (!files) return;
    for (const path of Object.keys(files)) {
      if (!path.startsWith(DATA + '/') || path.includes('/../')) continue;
      const folder = path.slice(0, path.lastIndexOf('/'));
      FS.mkdirTree(folder);
      const text = atob(files[path]);
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
      FS.writeFile(path, bytes);
    }
    restored = true;
  }
  function forgetBackup() {
    try {
      localStorage.removeItem(BACKUP);
    } catch (e) {
      // Nothing kept, nothing to forget.
    }
  }
  addEventListener('pagehide', backUp);
  addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') backUp();
  });

  // Called after every save: one write-back at a time, and one more for whatever came during it.
  let writing = false;
  let again = false;
  Module.pimolyPersistData = function () {
    if (!Module.pimolyDataKept) return;
    if (writing) {
      again = true;
      return;
    }
    writing = true;
    FS.syncfs(false, function done(error) {
      if (error) console.warn('pimoly: the data folder could not be written back: ' + error);
      if (again) {
        again = false;
        FS.syncfs(false, done);
      } else {
        writing = false;
        if (!error) forgetBackup();
      }
    });
  };
  // What a start put back from the copy goes to IndexedDB as soon as the game runs.
  Module.postRun = [].concat(Module.postRun || [], function () {
    if (restored) Module.pimolyPersistData();
  });

  // Browsers start an audio context suspended until the page is touched; the page calls this then.
  Module.pimolyResumeAudio = function () {
    const sdl = Module.SDL2;
    const context = sdl && sdl.audioContext;
    if (context && context.state === 'suspended') context.resume().catch(function () {});
  };
})();

// The game's HTTP transfers (src/platform/web/WebHttpClient.cpp) over the browser's fetch(): same-origin
// cookies, the browser's certificate checks, a deadline for the whole answer and a cap on its size. An
// ended transfer hands its answer to the game between frames; an aborted one never does.
Module.pimolyHttp = (function () {
  'use strict';
  const live = new Map();

  async function readCapped(response, maxBytes, controller) {
    const declared = Number(response.headers.get('Content-Length'));
    if (declared > maxBytes) throw new RangeError('too large');
    const chunks = [];
    let total = 0;
    const reader = response.body ? response.body.getReader() : null;
    while (reader) {
      const part = await reader.read();
      if (part.done) break;
      total += part.value.length;
      if (total > maxBytes) {
        controller.abort();
        throw new RangeError('too large');
      }
      chunks.push(part.value);
    }
    const bytes = new Uint8Array(total);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  }

  function hand(id, status, bytes, error) {
    if (!live.delete(id)) return;
    const length = bytes ? bytes.length : 0;
    const data = length ? Module._malloc(length) : 0;
    if (length) HEAPU8.set(bytes, data);
    const reason = error ? stringToNewUTF8(error) : 0;
    Module._pimoly_http_done(id, status, data, length, reason);
  }

  return {
    start: function (id, method, url, headers, body, timeoutMilliseconds, maxBytes) {
      const controller = new AbortController();
      let ending = 'could not connect to the server';
      const timer = setTimeout(function () {
        ending = 'the server did not answer within ' + timeoutMilliseconds + ' ms';
        controller.abort();
      }, timeoutMilliseconds);
      live.set(id, controller);
      const init = {
        method: method,
        headers: headers,
        signal: controller.signal,
        credentials: 'same-origin',
        cache: 'no-store',
        redirect: 'error',
      };
      if (body) init.body = body;
      let status = 0;
      fetch(url, init)
        .then(function (response) {
          status = response.status;
          return readCapped(response, maxBytes, controller);
        })
        .then(
          function (bytes) {
            clearTimeout(timer);
            hand(id, status, bytes, '');
          },
          function (e) {
            clearTimeout(timer);
            hand(id, -1, null,
                 e instanceof RangeError ? 'the answer is larger than ' + maxBytes + ' bytes' : ending);
          });
    },
    abort: function (id) {
      const controller = live.get(id);
      if (!controller) return;
      live.delete(id);
      controller.abort();
    },
  };
})();
