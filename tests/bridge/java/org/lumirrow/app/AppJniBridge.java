package org.lumirrow.app;

import org.lumirrow.test.Calls;

/** Stand-in for the app's JNI bridge: the share sheet and the two native callbacks. */
public class AppJniBridge {
    public static native void ScaleMyView(String text);
    public static native void saveShareCallback();

    public static void SaveImageAndroidJNI(String file) { Calls.add("SaveImageAndroidJNI", file); }
}
