package org.lumirrow.test;

/** An analytics class without the tracker set-up; sendScreen is there. */
public class ThinAnalytics {
    public static void sendScreen(String name) { Calls.add("sendScreen", name); }
}
