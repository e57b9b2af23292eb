<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>LumoNdsHeaderWidget</name>
    <message>
        <source>Map updates</source>
        <translation>Kartenaktualisierungen</translation>
    </message>
    <message>
        <source>Installed maps</source>
        <translation>Installierte Karten</translation>
    </message>
    <message>
        <source>Add maps</source>
        <translation>Karten hinzufügen</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Connect USB stick</source>
        <translation>USB-Stick anschließen</translation>
    </message>
    <message>
        <source>Checking data on USB stick</source>
        <translation>Daten auf dem USB-Stick werden geprüft</translation>
    </message>
    <message>
        <source>Connect USB to your vehicle</source>
        <translation>USB-Stick mit dem Fahrzeug verbinden</translation>
    </message>
    <message>
        <source>Reinstall the application</source>
        <translation>Anwendung neu installieren</translation>
    </message>
    <message>
        <source>Can&apos;t read USB stick</source>
        <translation>USB-Stick kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>Please check your internet connection</source>
        <translation>Bitte prüfen Sie Ihre Internetverbindung</translation>
    </message>
    <message>
        <source>Can&apos;t write USB stick</source>
        <translation>USB-Stick kann nicht beschrieben werden</translation>
    </message>
    <message>
        <source>The USB stick was removed while the system was accessing it</source>
        <translation>Der USB-Stick wurde entfernt, während das System darauf zugriff</translation>
    </message>
    <message>
        <source>Checking for map updates</source>
        <translation>Suche nach Kartenaktualisierungen</translation>
    </message>
    <message>
        <source>No maps installed</source>
        <translation>Keine Karten installiert</translation>
    </message>
    <message>
        <source>Full map update required</source>
        <translation>Vollständige Kartenaktualisierung erforderlich</translation>
    </message>
    <message>
        <source>Updates available</source>
        <translation>Aktualisierungen verfügbar</translation>
    </message>
    <message>
        <source>Updates ready on USB stick</source>
        <translation>Aktualisierungen auf dem USB-Stick bereit</translation>
    </message>
    <message>
        <source>Your vehicle&apos;s navigation system is up to date</source>
        <translation>Das Navigationssystem Ihres Fahrzeugs ist auf dem neuesten Stand</translation>
    </message>
    <message>
        <source>Downloading full map</source>
        <translation>Vollständige Karte wird heruntergeladen</translation>
    </message>
    <message>
        <source>Open application</source>
        <translation>Anwendung öffnen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
</context>
<context>
    <name>NdsFooterWidget</name>
    <message>
        <source>Navigation System</source>
        <translation>Navigationssystem</translation>
    </message>
    <message>
        <source>USB Stick</source>
        <translation>USB-Stick</translation>
    </message>
</context>
<context>
    <name>NdsMapManagementScreen</name>
    <message>
        <source>Manage maps</source>
        <translation>Karten verwalten</translation>
    </message>
    <message>
        <source>Select maps to be deleted from the navigation system</source>
        <translation>Wählen Sie die Karten aus, die aus dem Navigationssystem gelöscht werden sollen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Delete maps</source>
        <translation>Karten löschen</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Delete 1 map</source>
        <translation>1 Karte löschen</translation>
    </message>
    <message>
        <source>Delete %1 maps</source>
        <translation>%1 Karten löschen</translation>
    </message>
</context>
<context>
    <name>OstrandNdsHeaderWidget</name>
    <message>
        <source>Map updates</source>
        <translation>Kartenaktualisierungen</translation>
    </message>
    <message>
        <source>Installed maps</source>
        <translation>Installierte Karten</translation>
    </message>
    <message>
        <source>Add maps</source>
        <translation>Karten hinzufügen</translation>
    </message>
</context>
<context>
    <name>QRTNdsHeaderWidget</name>
    <message>
        <source>Map updates</source>
        <translation>Kartenaktualisierungen</translation>
    </message>
    <message>
        <source>Installed maps</source>
        <translation>Installierte Karten</translation>
    </message>
    <message>
        <source>Add maps</source>
        <translation>Karten hinzufügen</translation>
    </message>
</context>
<context>
    <name>ZephNdsHeaderWidget</name>
    <message>
        <source>Map updates</source>
        <translation>Kartenaktualisierungen</translation>
    </message>
    <message>
        <source>Installed maps</source>
        <translation>Installierte Karten</translation>
    </message>
    <message>
        <source>Add maps</source>
        <translation>Karten hinzufügen</translation>
    </message>
</context>
<context>
    <name>global</name>
    <message>
        <source>New version Updates available</source>
        <translation>Neue Version verfügbar</translation>
    </message>
</context>
<context>
    <name>string_utilities</name>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>GB</translation>
    </message>
    <message>
        <source>TB</source>
        <translation>TB</translation>
    </message>
</context>
</TS>
