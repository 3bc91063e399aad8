' A VBScript client: it creates the studio, sets its options and shows it,
' loads a presentation, reads the scene and saves. Arguments: the presentation,
' the file to save, the registry key. Prints "PASS" when every step worked.
Option Explicit
Dim args, studio
Set args = WScript.Arguments

Sub Check(what)
    If Err.Number <> 0 Then
        WScript.Echo "FAIL " & what & ": " & Hex(Err.Number) & " " & Err.Description
        WScript.Quit 1
    End If
End Sub

On Error Resume Next
Set studio = CreateObject("CorvixMavren.CorvixMavren")
Check "create"
studio.Property("registrykey") = args(2)
studio.Property("resolution") = "320,240"
studio.Property("visible") = "0"
Check "options"
WScript.Echo "visible=" & studio.Property("visible")
studio.CallFunc "loadpresets", args(0)
Check "loadpresets"
WScript.Echo "scenes=" & studio.Property("scenecount") & " scene=" & studio.Property("scene")
Check "scene"
studio.CallFunc "savepresets", args(1)
Check "savepresets"
Set studio = Nothing
WScript.Echo "PASS"
