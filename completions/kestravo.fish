# fish completion for kestravo: options, format names, shelter names and
# file names.
complete -c kestravo -f
complete -c kestravo -s y -l yield -x -d 'yields in kilotons: a list of numbers and ranges'
complete -c kestravo -s w -l wind -x -d 'windspeeds, 8 to 45 mph: a list of numbers and ranges'
complete -c kestravo -s f -l format -x -a 'text json jsonl csv svg geojson kml' -d 'output format'
complete -c kestravo -s i -l input -r -F -d 'one scenario per record of FILE (- for standard input)'
complete -c kestravo -l input-format -x -a 'csv jsonl' -d 'format of the input'
complete -c kestravo -l keep-going -d 'report each bad record and go on'
complete -c kestravo -l at -x -d 'ground zero, LAT,LON in degrees'
complete -c kestravo -l bearing -x -d 'fallout direction, degrees clockwise from north'
complete -c kestravo -l precision -x -d 'decimals of the map coordinates, 0 to 15'
complete -c kestravo -l time -x -d 'dose rates at H hours after the burst'
complete -c kestravo -l stay -x -d 'dose over a stay, START,END hours'
complete -c kestravo -l dose-limit -x -d 'latest exit of a stay that may receive RAD'
complete -c kestravo -l fission -x -d 'fission fraction of the yield'
complete -c kestravo -l terrain -x -d 'terrain factor'
complete -c kestravo -l shelter -x -d 'a shelter of the manual\'s table, or its protection factor' \
    -a 'underground-3ft frame-house basement apartment-upper apartment-lower blockhouse-9in blockhouse-12in blockhouse-24in shelter-2ft-earth shelter-3ft-earth vehicle'
complete -c kestravo -l point -x -d 'a place, DOWN[,CROSS] miles'
complete -c kestravo -l point-at -x -d 'a place on the map, LAT,LON'
complete -c kestravo -s q -l quiet -d 'no warnings'
complete -c kestravo -s h -l help -d 'show the usage text'
complete -c kestravo -l version -d 'show the version and licence'
