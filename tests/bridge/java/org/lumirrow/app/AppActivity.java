package org.lumirrow.app;

import org.lumirrow.test.Calls;

/** Stand-in for the app's main activity: records each call. */
public class AppActivity {
    private static final AppActivity instance = new AppActivity();

    public static AppActivity showMore() { Calls.add("showMore", null); return instance; }
    public static AppActivity hideMore() { Calls.add("hideMore", null); return instance; }
    public static AppActivity mainScreenTrue() { Calls.add("mainScreenTrue", null); return instance; }
    public static AppActivity mainScreenFalse() { Calls.add("mainScreenFalse", null); return instance; }
    public static AppActivity getInstance() { Calls.add("getInstance", null); return instance; }
    public static void call_multilang(String code) { Calls.add("call_multilang", code); }
}
