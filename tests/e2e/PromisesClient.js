// A client that holds the studio to what the README promises: a scene's name
// and the scene shown, written before "visible", hold; a call that would do
// nothing is refused in words; an item's object answers 0x8000FFFF once
// "removesrc" took its item. Arguments: the presentation, the registry key.
// Prints "PASS" when every promise held.
var args = WScript.Arguments;
var step = "create";

// Runs 'call', which must fail with 'code' and words holding 'words'.
function Refused(what, code, words, call) {
    step = what;
    var refusal = null;
    try { call(); } catch (e) { refusal = e; }
    if (!refusal) throw new Error("it was answered S_OK");
    if ((refusal.number >>> 0) != code || refusal.description.indexOf(words) < 0) throw refusal;
    WScript.Echo("refused " + what + ": " + refusal.description);
}

try {
    var studio = new ActiveXObject("CorvixMavren.CorvixMavren");
    step = "writes before visible";
    studio.Property("registrykey") = args(1);
    studio.Property("scenename:1") = "Interview";
    studio.Property("scene") = "1";
    studio.Property("visible") = "0";
    if (studio.Property("scenename:1") != "Interview") throw new Error("the name is " + studio.Property("scenename:1"));
    if (studio.Property("scene") != "1") throw new Error("the scene shown is " + studio.Property("scene"));

    step = "loadpresets";
    studio.CallFunc("loadpresets", args(0));
    var scenes = studio.Property("scenecount");
    Refused("deletepreset 7", 0x80070057, "there is no scene 7 to delete", function () {
        studio.CallFunc("deletepreset", "7");
    });
    Refused("scene abc", 0x80070057, '"abc" names no scene', function () { studio.Property("scene") = "abc"; });
    Refused("transitiontime soon", 0x80070057, '"soon" is not a time', function () {
        studio.Property("transitiontime") = "soon";
    });
    Refused("addurl http://", 0x80070057, '"http://" is no address', function () {
        studio.CallFunc("addurl", "http://");
    });
    if (studio.Property("scenecount") != scenes) throw new Error("a refused call changed the scenes");

    step = "startedititem";
    studio.Property("scene") = "0";
    studio.CallFunc("startedititem", "0");
    var item = null;
    for (var tries = 0; !item && tries < 50; ++tries) {
        try { item = studio.VideoItem; } catch (e) { WScript.Sleep(100); }
    }
    step = "removesrc";
    studio.CallFunc("removesrc", "0");
    Refused("a removed item's alpha", 0x8000FFFF, "the item was removed from the studio", function () {
        item.Property("prop:alpha") = "50";
    });
    item = null;
    studio = null;
    CollectGarbage();
    WScript.Echo("PASS");
} catch (e) {
    WScript.Echo("FAIL " + step + ": " + (e.number >>> 0).toString(16) + " " + e.description);
    WScript.Quit(1);
}
