package org.lumirrow.test;

/** A bridge class under another name: its natives are bound with RegisterNatives. */
public class RenamedBridge {
    public static native void ScaleMyView(String text);
    public static native void saveShareCallback();
}
