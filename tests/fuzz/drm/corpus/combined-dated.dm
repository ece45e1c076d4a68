--boundary-1
Content-Type: application/vnd.oma.drm.rights+xml
Content-Transfer-Encoding: binary

<?xml version="1.0"?>
<o-ex:rights xmlns:o-ex="http://odrl.net/1.1/ODRL-EX" xmlns:o-dd="http://odrl.net/1.1/ODRL-DD"><o-ex:context><o-dd:version>1.0</o-dd:version></o-ex:context><o-ex:agreement><o-ex:asset><o-ex:context><o-dd:uid>cid:asset-1@example.com</o-dd:uid></o-ex:context></o-ex:asset><o-ex:permission><o-dd:display><o-ex:constraint><o-dd:datetime><o-dd:start>2024-01-01T00:00:00</o-dd:start><o-dd:end>2030-01-01T00:00:00</o-dd:end></o-dd:datetime></o-ex:constraint></o-dd:display></o-ex:permission></o-ex:agreement></o-ex:rights>
--boundary-1
Content-Type: audio/amr
Content-Transfer-Encoding: binary

#!AMR
<
--boundary-1--
