package org.lumirrow.test;

import org.lumirrow.app.AppActivity;

/**
 * An activity that lacks most methods: showMore is there, hideMore throws, call_multilang takes the
 * wrong argument type and everything else is missing.
 */
public class ThinActivity {
    public static AppActivity showMore() { Calls.add("showMore", null); return null; }
    public static AppActivity hideMore() { Calls.add("hideMore", null); throw new IllegalStateException("no button"); }
    public static void call_multilang(int code) { Calls.add("call_multilang(int)", Integer.toString(code)); }
}
