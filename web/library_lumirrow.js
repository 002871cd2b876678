// The page's side of the browser build: the platform face (bridge/DesktopPlatformSide.cpp) and
// the engine (engine/files.cpp) call these. The page (web/page.js) supplies Module.lumirrowPage.
mergeInto(LibraryManager.library, {
  // Hands a picture of the in-memory file system to the browser as a download named `name`.
  // 1 when the download was started.
  lumirrow_web_download__deps: ['$FS'],
  lumirrow_web_download: function(path, name) {
    try {
      var bytes = FS.readFile(UTF8ToString(path));
      var url = URL.createObjectURL(new Blob([bytes], {type: 'image/png'}));
      var a = document.createElement('a');
      a.href = url;
      a.download = UTF8ToString(name);
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(function() { URL.revokeObjectURL(url); }, 10000);
      return 1;
    } catch (e) {
      err('share: the picture could not be handed to the browser: ' + e);
      return 0;
    }
  },

  // The game's language is now `number`: the page fetches that language's recordings (once).
  lumirrow_web_language: function(number) {
    if (Module['lumirrowPage'] && Module['lumirrowPage'].language) Module['lumirrowPage'].language(number);
  },

  // Files of the data folder are complete on the in-memory disk (a store flush): copies the folder
  // into the browser's storage. A copy asked for while one runs follows it, so the last state is
  // always the one kept. Also runs when the page is hidden or left.
  $lumirrowPersist__deps: ['$FS'],
  $lumirrowPersist: {running: false, again: false},
  lumirrow_web_files_written__deps: ['$lumirrowPersist', '$FS'],
  lumirrow_web_files_written: function() {
    var p = lumirrowPersist;
    if (p.running) { p.again = true; return; }
    p.running = true;
    FS.syncfs(false, function(e) {
      p.running = false;
      if (e) err('the settings could not be kept in the browser: ' + e);
      if (Module['lumirrowPage'] && Module['lumirrowPage'].persisted) Module['lumirrowPage'].persisted(!e);
      if (p.again) { p.again = false; _lumirrow_web_files_written(); }
    });
  },
});
