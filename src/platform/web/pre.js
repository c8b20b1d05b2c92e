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
