package org.lumirrow.app;

import org.lumirrow.test.Calls;

/** Stand-in for the app's analytics class. */
public class AppAnalytics {
    public static void setTrackerWithTrackingId(String id) { Calls.add("setTrackerWithTrackingId", id); }
    public static void sendScreen(String name) { Calls.add("sendScreen", name); }
}
