// An automation client as a user's script writes it: it creates the studio,
// loads a presentation, shows its second scene, edits the current item through
// VideoItem and saves; a read before "visible" is refused in words. Arguments: the presentation, the file to save, the
// registry key of the studio's settings. Prints "PASS" when every step worked.
var args = WScript.Arguments;
var step = "create";
try {
    var studio = new ActiveXObject("CorvixMavren.CorvixMavren");
    // A read before "visible" is refused with its code and with what to do first.
    step = "a read before visible";
    var refused = null;
    try { studio.Property("version"); } catch (e) { refused = e; }
    if (!refused || (refused.number >>> 0) != 0x8000FFFF ||
        refused.description.indexOf('"version" (read): the studio is not made yet: set Property("visible") first') < 0)
        throw refused || new Error("it was answered");
    WScript.Echo("refused " + step + ": " + refused.description);
    step = "options";
    studio.Property("registrykey") = args(2);
    studio.Property("resolution") = "640,360";
    step = "visible";
    studio.Property("visible") = "1";
    WScript.Echo("visible=" + studio.Property("visible"));
    WScript.Echo("resolution=" + studio.Property("resolution"));
    step = "loadpresets";
    studio.CallFunc("loadpresets", args(0));
    WScript.Echo("scenes=" + studio.Property("scenecount"));
    step = "scene";
    studio.Property("scene") = "1";
    if (studio.Property("scene") != "1") throw new Error("the second scene is not shown");
    step = "startedititem";
    studio.CallFunc("startedititem", "0");
    // The current item arrives through the studio's event queue.
    var item = null;
    for (var tries = 0; !item && tries < 50; ++tries) {
        try { item = studio.VideoItem; } catch (e) { WScript.Sleep(100); }
    }
    step = "alpha";
    item.Property("prop:alpha") = "50";
    WScript.Echo("alpha=" + item.Property("prop:alpha"));
    item = null;
    step = "savepresets";
    studio.CallFunc("savepresets", args(1));
    studio = null;
    CollectGarbage();
    WScript.Echo("PASS");
} catch (e) {
    WScript.Echo("FAIL " + step + ": " + (e.number >>> 0).toString(16) + " " + e.description);
    WScript.Quit(1);
}
