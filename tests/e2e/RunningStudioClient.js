// A client of a studio that a user already runs: it creates the studio object,
// which the running copy serves, sets its options, shows its own main window,
// asks for a save onto a folder (which must be refused) and lets go.
// Arguments: the registry key of the studio's settings, the folder. Prints
// "PASS" when every step worked.
var args = WScript.Arguments;
var step = "create";
try {
    var studio = new ActiveXObject("CorvixMavren.CorvixMavren");
    step = "registrykey";
    studio.Property("registrykey") = args(0);
    step = "visible";
    studio.Property("visible") = "1";
    if (studio.Property("visible") != "1") throw new Error("the main window is not shown");
    step = "scenecount";
    WScript.Echo("scenes=" + studio.Property("scenecount"));
    step = "savepresets onto a folder";
    var refused = false;
    try {
        studio.CallFunc("savepresets", args(1));
    } catch (e) {
        refused = true;
    }
    if (!refused) throw new Error("the save onto a folder answered success");
    step = "release";
    studio = null;
    CollectGarbage();
    WScript.Echo("PASS");
} catch (e) {
    WScript.Echo("FAIL " + step + ": " + (e.number >>> 0).toString(16) + " " + e.description);
    WScript.Quit(1);
}
