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
      }
      removeRunDependency('pimoly-data');
    });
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
      }
    });
  };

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
