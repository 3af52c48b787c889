{
   "minigames" : {
      "base_state" : {
         "chest" : {
            "pieces" : [ 1, 2, 3 ],
            "step" : 0.25
         },
         "chest_puzzle" : {
            "clicked" : [ 0, 2 ]
         },
         "gone" : {
            "step" : 1
         }
      },
      "crc" : 0
   }
}
