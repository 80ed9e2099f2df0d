// Part of harbor.js, run before the game's main(): the player's folder and its copy in the
// browser's lasting storage (IndexedDB, through emscripten's IDBFS).
//
// /persist is filled from IndexedDB before main() starts (a run dependency holds main back until
// then), and Module.harborPersist(), which the game calls after each file it writes or deletes
// there, copies the folder back. One copy runs at a time; changes made during a copy start one
// more after it, so the last write always reaches storage.
Module.harborStorage = { loaded: false, copies: 0, failures: 0, running: false, again: false };

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/persist');
  FS.mount(IDBFS, {}, '/persist');
  addRunDependency('harbor-storage');
  FS.syncfs(true, function (error) {
    // Without storage (a private window may refuse it) the game still runs, forgetting on exit.
    if (error) console.warn('Harbor City: the saved files could not be read: ' + error);
    Module.harborStorage.loaded = !error;
    removeRunDependency('harbor-storage');
  });
});

Module.harborPersist = function () {
  var storage = Module.harborStorage;
  if (storage.running) {
    storage.again = true;
    return;
  }
  storage.running = true;
  FS.syncfs(false, function (error) {
    storage.running = false;
    if (error) {
      storage.failures++;
      console.warn('Harbor City: the saved files could not be stored: ' + error);
    } else {
      storage.copies++;
    }
    if (storage.again) {
      storage.again = false;
      Module.harborPersist();
    }
  });
};
