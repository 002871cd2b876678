package org.lumirrow.test;

import java.util.ArrayList;
import java.util.List;

/** What the stand-in platform classes were asked to do, as "method" or "method:argument" lines. */
public final class Calls {
    private static final List<String> calls = new ArrayList<>();

    private Calls() {}

    public static synchronized void add(String method, String arg) {
        calls.add(arg == null ? method : method + ":" + arg);
    }

    /** Returns the calls so far, one a line, and forgets them. */
    public static synchronized String take() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }
}
