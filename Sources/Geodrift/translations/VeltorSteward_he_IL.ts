<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="he_IL">
<context>
    <name>string_utilities</name>
    <message>
        <source>B</source>
        <translation>בתים</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>ק״ב</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>מ״ב</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>ג״ב</translation>
    </message>
    <message>
        <source>TB</source>
        <translation>ט״ב</translation>
    </message>
</context>
</TS>
