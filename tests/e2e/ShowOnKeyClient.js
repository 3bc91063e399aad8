// A client whose studio keeps its show under a settings key of the test's.
// Arguments: the key, then what to do:
//   add <address> [<file>]   adds a web page to the scene shown; with a file,
//                            says "ready" and holds its studio until the file is
//                            there, else lets go at once;
//   hold <address>           adds it, says "ready" and never lets go;
//   load <show> <copy>       loads a presentation file and saves it again as the copy.
// Prints "PASS" when every step worked.
var args = WScript.Arguments;
var step = "create";
try {
    var studio = new ActiveXObject("CorvixMavren.CorvixMavren");
    studio.Property("registrykey") = args(0);
    step = "visible";
    studio.Property("visible") = "0";
    var what = args(1);
    if (what == "load") {
        step = "loadpresets";
        studio.CallFunc("loadpresets", args(2));
        step = "savepresets";
        studio.CallFunc("savepresets", args(3));
    } else {
        step = "addurl";
        studio.CallFunc("addurl", args(2));
        if (what == "hold" || args.length > 3) WScript.Echo("ready");
        if (what == "hold") for (;;) WScript.Sleep(1000);
        if (args.length > 3) {
            var files = new ActiveXObject("Scripting.FileSystemObject");
            while (!files.FileExists(args(3))) WScript.Sleep(100);
        }
    }
    studio = null;
    CollectGarbage();
    WScript.Echo("PASS");
} catch (e) {
    WScript.Echo("FAIL " + step + ": " + (e.number >>> 0).toString(16) + " " + e.description);
    WScript.Quit(1);
}
