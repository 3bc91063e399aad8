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
        // Wine's script host has neither WScript.Sleep nor StdIn while the
        // script holds an object of another process: the wait asks for a file.
        var files = new ActiveXObject("Scripting.FileSystemObject");
        if (what == "hold") for (;;) files.FileExists(args(0));
        if (args.length > 3) while (!files.FileExists(args(3))) {}
    }
    studio = null;
    CollectGarbage();
    WScript.Echo("PASS");
} catch (e) {
    WScript.Echo("FAIL " + step + ": " + (e.number >>> 0).toString(16) + " " + e.description);
    WScript.Quit(1);
}
