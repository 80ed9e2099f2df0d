// The page around the game: the module's settings for harbor.js, the loading line, where the
// game's output goes, and window.harbor for the page's test and for players' bug reports.
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var status = document.getElementById('status');
  var started = performance.now();
  var page = { loadedMs: null, failed: null };

  // The canvas keeps its own menu and gestures: no context menu, no page zoom or scroll.
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  canvas.addEventListener('webglcontextlost', function (e) {
    e.preventDefault();
    status.textContent = 'The graphics were lost: reload the page.';
    status.style.display = 'block';
  });

  // The game writes "warning: ..." and "error: ..." lines to its error stream: they keep their
  // level in the browser's console.
  function printErr(text) {
    if (text.indexOf('error: ') === 0) console.error(text);
    else if (text.indexOf('warning: ') === 0) console.warn(text);
    else console.log(text);
  }

  window.Module = {
    canvas: canvas,
    print: function (text) { console.log(text); },
    printErr: printErr,
    setStatus: function (text) {
      if (text) status.textContent = text.replace(/\(.*\)/, '').trim() || status.textContent;
    },
    onRuntimeInitialized: function () {
      page.loadedMs = performance.now() - started;
      status.style.display = 'none';
    },
    onAbort: function (what) {
      page.failed = String(what);
      status.textContent = 'Harbor City stopped: ' + what;
      status.style.display = 'block';
    },
  };

  window.harbor = {
    // The game's state dump (the same object as --dump-state writes), or null before it runs.
    state: function () {
      if (!window.Module.calledRun || !window.Module._harbor_web_state_json) return null;
      var ptr = window.Module._harbor_web_state_json();
      if (!ptr) return null;
      var text = window.Module.UTF8ToString(ptr);
      window.Module._free(ptr);
      return JSON.parse(text);
    },
    page: page,
  };
})();
