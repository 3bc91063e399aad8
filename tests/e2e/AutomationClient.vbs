' A VBScript client: it creates the studio, is told what to do first when it
' reads before "visible", sets its options and shows it, loads a presentation,
' edits the first item with the README's lines, reads the scene and saves.
' Arguments: the presentation, the file to save, the registry key. Prints
' "PASS" when every step worked.
Option Explicit
Dim args, studio, item, name, value
Set args = WScript.Arguments

Sub Check(what)
    If Err.Number <> 0 Then
        WScript.Echo "FAIL " & what & ": " & Hex(Err.Number) & " " & Err.Description
        WScript.Quit 1
    End If
End Sub

' A refusal with its code and words that name the property and what was wrong.
Sub Refused(what, code, words)
    If Err.Number <> code Or InStr(Err.Description, words) = 0 Then
        WScript.Echo "FAIL " & what & ": " & Hex(Err.Number) & " " & Err.Description
        WScript.Quit 1
    End If
    WScript.Echo "refused " & what & ": " & Err.Description
    Err.Clear
End Sub

On Error Resume Next
Set studio = CreateObject("CorvixMavren.CorvixMavren")
Check "create"
value = studio.Property("version")
Refused "a read before visible", &H8000FFFF, "version"" (read): the studio is not made yet: set Property(""visible"") first"
studio.Property("nosuchname") = "1"
Refused "an unknown name before visible", &H80004001, """nosuchname"" (write): no such property"
studio.Property("registrykey") = args(2)
studio.Property("resolution") = "320,240"
studio.Property("visible") = "0"
Check "options"
studio.Property("nosuchname") = "1"
Refused "an unknown name after visible", &H80004001, """nosuchname"" (write): no such property"
WScript.Echo "visible=" & studio.Property("visible")
studio.CallFunc "loadpresets", args(0)
Check "loadpresets"

' The README's lines, then the same write with its texts in variables (passed by reference).
studio.CallFunc "startedititem", "0"
Set item = studio.VideoItem
item.Property("prop:alpha") = "50"
Check "the README's item lines"
name = "prop:alpha"
value = "40"
item.Property(name) = value
Check "an item write from variables"
WScript.Echo "alpha=" & item.Property(name)
Check "an item read"
item.Property("alpha") = "50"
Refused "an item name without its prefix", &H80070490, """alpha"" (write): not found; an item's properties are named with the prefix ""prop:"""
Set item = Nothing

WScript.Echo "scenes=" & studio.Property("scenecount") & " scene=" & studio.Property("scene")
Check "scene"
studio.CallFunc "savepresets", args(1)
Check "savepresets"
Set studio = Nothing
WScript.Echo "PASS"
