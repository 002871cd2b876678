package org.lumirrow.test;

import org.lumirrow.app.AppJniBridge;

/** Test-side helpers: loading the game library and making the platform side's callbacks. */
public final class Host {
    private Host() {}

    /** Loads the game library the way the app does (here it is linked into the test program). */
    public static void loadGameLibrary() { System.loadLibrary("lumirrow"); }

    public static void scaleByBridge(String text) { AppJniBridge.ScaleMyView(text); }
    public static void shareDoneByBridge() { AppJniBridge.saveShareCallback(); }
    public static void scaleByRenamed(String text) { RenamedBridge.ScaleMyView(text); }
    public static void shareDoneByRenamed() { RenamedBridge.saveShareCallback(); }

    /**
     * Starts a Java thread that sends view-scale requests "1" .. count and then one share callback,
     * the way the platform side would from its UI thread.
     */
    public static Thread startCallbackThread(final int count) {
        Thread t = new Thread(() -> {
            for (int i = 1; i <= count; i++) AppJniBridge.ScaleMyView(Integer.toString(i));
            AppJniBridge.saveShareCallback();
        }, "platform-ui");
        t.start();
        return t;
    }
}
