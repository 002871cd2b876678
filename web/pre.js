// Runs inside the game's script before the game starts: the data folder (/data: the settings
// store, the learning record) lives in the browser's own storage (IndexedDB, through emscripten's
// IDBFS) and is read in before the game's first line runs. Writing it back is
// lumirrow_web_files_written (web/library_lumirrow.js), after every store flush.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('lumirrow-data');
  FS.syncfs(true, function(e) {
    if (e) err('the stored settings could not be read from the browser (' + e + '); the game starts afresh');
    removeRunDependency('lumirrow-data');
  });
});

// A page that is hidden may be closed without another word: what the game wrote is kept first.
if (typeof document !== 'undefined') {
  document.addEventListener('visibilitychange', function() {
    if (document.visibilityState === 'hidden' && runtimeInitialized) _lumirrow_web_files_written();
  });
}
