// An automation client as a user's script writes it: it creates the studio,
// loads a presentation, shows its second scene, edits the current item through
// VideoItem and saves. Then it asks twice for the same remixed workspace: the
// render engine makes the remix once, keeps it while one of the two duplicates
// lives and lets it go after both, as the stand-ins' journal file tells.
// Arguments: the presentation, the file to save, the registry key of the
// studio's settings. Prints "PASS" when every step worked.
var args = WScript.Arguments;
var remix = "workspace-remix-id:0-w:640-h:360-ft:0-c:0-wm:1";
var made = "<object id=\"" + remix + "\"";
var gone = "object: Destroyed(" + remix + ")";
var files = new ActiveXObject("Scripting.FileSystemObject");
// The stand-ins' journal file, which the server started for this client shares.
var journalFile = new ActiveXObject("WScript.Shell").Environment("PROCESS")("CORVIX_STANDIN_JOURNAL");

function journal() {
    if (!files.FileExists(journalFile)) return "";
    var stream = files.OpenTextFile(journalFile, 1, false, 0);
    var text = stream.AtEndOfStream ? "" : stream.ReadAll();
    stream.Close();
    return text;
}

// Engine objects made from a document that begins with 'element'.
function creations(element) {
    var lines = journal().split("\n");
    var found = 0;
    for (var n = 0; n < lines.length; ++n)
        if (lines[n].indexOf("render: doc#") == 0 && lines[n].indexOf(" = " + element) > 0) ++found;
    return found;
}

function count(text, what) {
    var found = 0;
    for (var at = text.indexOf(what); at >= 0; at = text.indexOf(what, at + 1)) ++found;
    return found;
}

// The release of a remote object ends before the call returns; the line may
// still be on its way to the file, so it is looked for a few times.
function waitFor(what) {
    for (var tries = 0; tries < 50; ++tries) {
        if (count(journal(), what) > 0) return true;
        WScript.Sleep(100);
    }
    return false;
}

var step = "create";
try {
    var studio = new ActiveXObject("CorvixMavren.CorvixMavren");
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
    step = "first";
    var first = studio.Interface("dupworkspace_wm,640,360&remix:1");
    step = "second";
    var second = studio.Interface("dupworkspace_wm,640,360&remix:1");
    if (!first || !second) throw new Error("no duplicate");
    step = "made once";
    var times = creations(made);
    if (times != 1) throw new Error("the remix was made " + times + " times");
    step = "first release";
    first = null;
    CollectGarbage();
    WScript.Sleep(300);
    if (count(journal(), gone) != 0) throw new Error("the remix went with the first duplicate");
    step = "second release";
    second = null;
    CollectGarbage();
    if (!waitFor(gone)) throw new Error("the remix outlived both duplicates");
    studio = null;
    CollectGarbage();
    WScript.Echo("PASS");
} catch (e) {
    WScript.Echo("FAIL " + step + ": " + (e.number >>> 0).toString(16) + " " + e.description);
    WScript.Quit(1);
}
