<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>calm::AboutDialog</name>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Web site</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>Opens the web site in the browser</source>
        <translation>Öffnet die Website im Browser</translation>
    </message>
    <message>
        <source>Support mail</source>
        <translation>E-Mail an den Support</translation>
    </message>
    <message>
        <source>Writes a mail to the support</source>
        <translation>Schreibt eine E-Mail an den Support</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>This program is protected by copyright law. Unauthorized reproduction or distribution of it, or of any part of it, is not permitted.</source>
        <translation>Dieses Programm ist urheberrechtlich geschützt. Es darf ohne Erlaubnis weder ganz noch in Teilen vervielfältigt oder verbreitet werden.</translation>
    </message>
</context>
<context>
    <name>calm::CompareWindow</name>
    <message>
        <source>Compare - Calmora</source>
        <translation>Vergleich - Calmora</translation>
    </message>
    <message>
        <source>Before and after</source>
        <translation>Vorher und nachher</translation>
    </message>
    <message>
        <source>Loop %1 – %2 of %3</source>
        <translation>Schleife %1 – %2 von %3</translation>
    </message>
</context>
<context>
    <name>calm::Fix</name>
    <message>
        <source>Please load file at first!</source>
        <translation>Bitte zuerst eine Datei laden!</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Can not locate the source file: %1</source>
        <translation>Die Quelldatei wurde nicht gefunden: %1</translation>
    </message>
    <message>
        <source>The file has no video stream to stabilize.<byte value="xd"/>%1</source>
        <translation>Die Datei enthält keinen Videostrom zum Stabilisieren.<byte value="xd"/>%1</translation>
    </message>
    <message>
        <source>The target file name is as same as source file</source>
        <translation>Die Zieldatei ist dieselbe wie die Quelldatei</translation>
    </message>
    <message>
        <source>%1 already exists.<byte value="xd"/>Do you want to replace it?</source>
        <translation>%1 ist bereits vorhanden.<byte value="xd"/>Möchten Sie die Datei ersetzen?</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
</context>
<context>
    <name>calm::LoopView</name>
    <message>
        <source>Steadying…</source>
        <translation>Wird stabilisiert…</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Vorher</translation>
    </message>
    <message>
        <source>After</source>
        <translation>Nachher</translation>
    </message>
</context>
<context>
    <name>calm::MainWindow</name>
    <message>
        <source>Load Video File...</source>
        <translation>Video laden...</translation>
    </message>
    <message>
        <source>Choose a video file to load</source>
        <translation>Eine Videodatei zum Laden auswählen</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>The frame of the loaded video at the slider&apos;s time; drop a video file here to load it</source>
        <translation>Das Bild des geladenen Videos zur Zeit des Schiebereglers; eine hier abgelegte Videodatei wird geladen</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>The time of the frame in the preview, in hundredths of a second</source>
        <translation>Die Zeit des Bildes in der Vorschau, in Hundertstelsekunden</translation>
    </message>
    <message>
        <source>Fix</source>
        <translation>Stabilisieren</translation>
    </message>
    <message>
        <source>Steady the loaded video and choose where the steadied copy goes</source>
        <translation>Das geladene Video stabilisieren und wählen, wohin die stabilisierte Kopie kommt</translation>
    </message>
    <message>
        <source> &amp;File </source>
        <translation> &amp;Datei </translation>
    </message>
    <message>
        <source>&amp;Load File</source>
        <translation>Datei &amp;laden</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source> &amp;Help </source>
        <translation> &amp;Hilfe </translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>Video Files</source>
        <translation>Videodateien</translation>
    </message>
    <message>
        <source>File load error! %1</source>
        <translation>Fehler beim Laden der Datei! %1</translation>
    </message>
    <message>
        <source>Preview error! %1</source>
        <translation>Fehler bei der Vorschau! %1</translation>
    </message>
    <message>
        <source>The process completed successfully!</source>
        <translation>Der Vorgang wurde erfolgreich abgeschlossen!</translation>
    </message>
    <message>
        <source>Steady preview</source>
        <translation>Stabile Vorschau</translation>
    </message>
    <message>
        <source>Play a short loop around the chosen time, as it is on the left and steadied on the right; the key S turns it on and off</source>
        <translation>Eine kurze Schleife um die gewählte Zeit abspielen, links wie aufgenommen und rechts stabilisiert; die Taste S schaltet sie ein und aus</translation>
    </message>
    <message>
        <source>The file has no video stream to stabilize.</source>
        <translation>Die Datei enthält keinen Videostrom zum Stabilisieren.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source> &amp;View </source>
        <translation> &amp;Ansicht </translation>
    </message>
    <message>
        <source>&amp;Compare</source>
        <translation>&amp;Vergleichen</translation>
    </message>
    <message>
        <source>Load a video first: the steady preview shows a part of it steadied</source>
        <translation>Zuerst ein Video laden: die stabile Vorschau zeigt einen Teil davon stabilisiert</translation>
    </message>
    <message>
        <source>The file has no video to steady</source>
        <translation>Die Datei enthält kein Video zum Stabilisieren</translation>
    </message>
    <message>
        <source>The clip&apos;s length is unknown, so no part of it can be chosen</source>
        <translation>Die Länge des Clips ist unbekannt, daher lässt sich kein Teil davon wählen</translation>
    </message>
    <message>
        <source>The clip is shorter than half a second, too short to show it steadied</source>
        <translation>Der Clip ist kürzer als eine halbe Sekunde, zu kurz, um ihn stabilisiert zu zeigen</translation>
    </message>
    <message>
        <source>Before and after, side by side, around the slider&apos;s time (S)</source>
        <translation>Vorher und nachher, nebeneinander, um die Zeit des Schiebereglers (S)</translation>
    </message>
    <message>
        <source>Before and after in a window of their own, as large as you like</source>
        <translation>Vorher und nachher in einem eigenen Fenster, so groß Sie möchten</translation>
    </message>
</context>
<context>
    <name>calm::OptionsDialog</name>
    <message>
        <source>Shakiness </source>
        <translation>Wackeln </translation>
    </message>
    <message>
        <source>Set the shakiness of input video. It accepts an integer in the range 1-10, a value of 1 means little shakiness, a value of 10 means strong shakiness.</source>
        <translation>Wie stark das Eingangsvideo wackelt. Eine ganze Zahl von 1 bis 10: 1 bedeutet wenig Wackeln, 10 starkes Wackeln.</translation>
    </message>
    <message>
        <source>Accuracy</source>
        <translation>Genauigkeit</translation>
    </message>
    <message>
        <source>Set the accuracy of the analyzing process. It must be a value in the range 1-15. A value of 1 means low accuracy, a value of 15 means high accuracy.</source>
        <translation>Die Genauigkeit der Analyse. Ein Wert von 1 bis 15: 1 bedeutet geringe Genauigkeit, 15 hohe Genauigkeit.</translation>
    </message>
    <message>
        <source>Stepsize</source>
        <translation>Schrittweite</translation>
    </message>
    <message>
        <source>Set stepsize of the search process. The region around minimum is scanned with 1 pixel resolution.</source>
        <translation>Die Schrittweite der Suche. Die Umgebung des Minimums wird mit 1 Pixel Auflösung abgesucht.</translation>
    </message>
    <message>
        <source>Mincontrast</source>
        <translation>Mindestkontrast</translation>
    </message>
    <message>
        <source>Set minimum contrast. Below this value a local measurement field is discarded. Must be a floating point value in the range 0-1. </source>
        <translation>Der Mindestkontrast. Ein lokales Messfeld unter diesem Wert wird verworfen. Eine Gleitkommazahl von 0 bis 1. </translation>
    </message>
    <message>
        <source>Smoothing</source>
        <translation>Glättung</translation>
    </message>
    <message>
        <source>Set the number of frames used for filtering the camera movements. For example a number of 10 means that 21 frames are used (10 in the past and 10 in the future) to smoothen the motion in the video. A larger value leads to a smoother video, but limits the acceleration of the camera. 0 is a special case where a static camera is simulated.</source>
        <translation>Die Zahl der Bilder, mit denen die Kamerabewegung gefiltert wird. 10 bedeutet zum Beispiel, dass 21 Bilder (10 davor und 10 danach) die Bewegung im Video glätten. Ein größerer Wert gibt ein ruhigeres Video, begrenzt aber die Beschleunigung der Kamera. 0 ist ein Sonderfall: Eine feststehende Kamera wird nachgebildet.</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Borders</source>
        <translation>Ränder</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Set the zoom in percent. A positive value zooms in, a negative value zooms out. It accepts an integer in the range -100 to 100; 0 means no zoom of its own. The automatic zoom comes on top of it.</source>
        <translation>Der Zoom in Prozent. Ein positiver Wert vergrößert, ein negativer verkleinert. Eine ganze Zahl von -100 bis 100; 0 bedeutet keinen eigenen Zoom. Der automatische Zoom kommt hinzu.</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Static</source>
        <translation>Fest</translation>
    </message>
    <message>
        <source>Adaptive</source>
        <translation>Angepasst</translation>
    </message>
    <message>
        <source>Automatic zoom</source>
        <translation>Automatischer Zoom</translation>
    </message>
    <message>
        <source>Zoom the picture so that the moving borders stay out of sight. Static uses one zoom for the whole clip, large enough that no border is ever shown. Adaptive follows the motion, zooming only as much as each frame needs. Off leaves only the zoom set above.</source>
        <translation>Das Bild so vergrößern, dass die bewegten Ränder nicht zu sehen sind. Fest nimmt einen Zoom für den ganzen Clip, groß genug, dass nie ein Rand erscheint. Angepasst folgt der Bewegung und vergrößert jedes Bild nur so weit wie nötig. Aus lässt nur den oben eingestellten Zoom.</translation>
    </message>
    <message>
        <source>Keep the last image</source>
        <translation>Letztes Bild behalten</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Schwarz</translation>
    </message>
    <message>
        <source>Set what fills the borders that the correction uncovers where the zoom does not hide them: the picture of the frames before, or black.</source>
        <translation>Womit die Ränder gefüllt werden, die die Korrektur aufdeckt und der Zoom nicht verbirgt: mit dem Bild der vorigen Bilder oder mit Schwarz.</translation>
    </message>
    <message>
        <source>Hold the camera still on the first frame</source>
        <translation>Die Kamera auf dem ersten Bild festhalten</translation>
    </message>
    <message>
        <source>Tripod</source>
        <translation>Stativ</translation>
    </message>
    <message>
        <source>For a camera that should not move at all: every frame is brought back to the view of the first one, as if the camera stood on a tripod. The smoothing is not used then.</source>
        <translation>Für eine Kamera, die sich gar nicht bewegen soll: Jedes Bild wird auf den Ausschnitt des ersten zurückgebracht, als stünde die Kamera auf einem Stativ. Die Glättung wird dann nicht verwendet.</translation>
    </message>
    <message>
        <source>Camera path</source>
        <translation>Kamerapfad</translation>
    </message>
    <message>
        <source>vid.stab&apos;s smoothing</source>
        <translation>Glättung von vid.stab</translation>
    </message>
    <message>
        <source>Steady path</source>
        <translation>Ruhiger Pfad</translation>
    </message>
    <message>
        <source>Set the path the steadied camera follows. vid.stab&apos;s smoothing averages the camera&apos;s motion over the frames the smoothing gives. The steady path is planned by Calmora from the same analysis: it keeps the camera&apos;s own slow moves, takes out the faster shake and keeps the picture inside the frame wherever the shake allows, several times steadier at the same settings. With it the smoothing keeps moves slower than 12 frames for each step (at the default of 10 about 4 seconds at 30 frames a second), 0 holds the camera still, and the automatic zoom picks one zoom for the whole clip.</source>
        <translation>Legt den Pfad fest, dem die beruhigte Kamera folgt. Die Glättung von vid.stab mittelt die Bewegung der Kamera über so viele Bilder, wie die Glättung angibt. Den ruhigen Pfad plant Calmora aus derselben Analyse: Er behält die eigenen langsamen Bewegungen der Kamera, nimmt das schnellere Wackeln heraus und hält das Bild im Rahmen, wo immer das Wackeln es zulässt, bei gleichen Einstellungen um ein Mehrfaches ruhiger. Mit ihm behält die Glättung Bewegungen, die langsamer sind als 12 Bilder je Stufe (beim Standardwert 10 etwa 4 Sekunden bei 30 Bildern je Sekunde), 0 hält die Kamera still, und der automatische Zoom wählt einen Zoom für den ganzen Clip.</translation>
    </message>
    <message>
        <source>Analyse frames larger than 1920x1080 at that size</source>
        <translation>Bilder größer als 1920x1080 in dieser Größe analysieren</translation>
    </message>
    <message>
        <source>Large clips</source>
        <translation>Große Clips</translation>
    </message>
    <message>
        <source>With the steady path, a clip larger than 1920x1080 (4K, say) is analysed at that size and the path planned there, then scaled up for the transform: the analysis takes a fraction of the time. vid.stab&apos;s smoothing always analyses the frames as they are.</source>
        <translation>Mit dem ruhigen Pfad wird ein Clip, der größer ist als 1920x1080 (etwa 4K), in dieser Größe analysiert und der Pfad dort geplant, dann für die Transformation hochgerechnet: Die Analyse braucht nur einen Bruchteil der Zeit. Die Glättung von vid.stab analysiert die Bilder immer so, wie sie sind.</translation>
    </message>
</context>
<context>
    <name>calm::ParameterRules</name>
    <message>
        <source>Shakiness accepts an integer in the range 1-10 !</source>
        <translation>Wackeln nimmt eine ganze Zahl von 1 bis 10 an!</translation>
    </message>
    <message>
        <source>Accuracy accepts an integer in the range 1-15 !</source>
        <translation>Genauigkeit nimmt eine ganze Zahl von 1 bis 15 an!</translation>
    </message>
    <message>
        <source>Stepsize accepts an integer more than 0 !</source>
        <translation>Schrittweite nimmt eine ganze Zahl größer als 0 an!</translation>
    </message>
    <message>
        <source>Mincontrast accepts a floating point value in the range 0-1 !</source>
        <translation>Mindestkontrast nimmt eine Gleitkommazahl von 0 bis 1 an!</translation>
    </message>
    <message>
        <source>Smoothing accepts an integer more than -1 !</source>
        <translation>Glättung nimmt eine ganze Zahl größer als -1 an!</translation>
    </message>
    <message>
        <source>Zoom accepts an integer in the range -100 to 100 !</source>
        <translation>Zoom nimmt eine ganze Zahl von -100 bis 100 an!</translation>
    </message>
</context>
<context>
    <name>calm::Program</name>
    <message>
        <source>Client program error! %1</source>
        <translation>Fehler des Hilfsprogramms! %1</translation>
    </message>
</context>
<context>
    <name>calm::ProgressDialog</name>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>How much of the job is done, both passes together</source>
        <translation>Wie viel der Arbeit getan ist, beide Durchgänge zusammen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Error!</source>
        <translation>Fehler!</translation>
    </message>
    <message>
        <source>Analyze</source>
        <translation>Analyse</translation>
    </message>
    <message>
        <source>Process</source>
        <translation>Verarbeitung</translation>
    </message>
    <message>
        <source>about %1 min left</source>
        <translation>noch etwa %1 min</translation>
    </message>
    <message>
        <source>about %1 s left</source>
        <translation>noch etwa %1 s</translation>
    </message>
</context>
<context>
    <name>calm::SplashScreen</name>
    <message>
        <source>steadies shaky video</source>
        <translation>beruhigt verwackelte Videos</translation>
    </message>
</context>
</TS>
